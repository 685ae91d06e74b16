// The browser's side of the conversation with netgrab (its fields and
// statuses: protocol/netgrab_order.h): the order file and the request
// header file it names, the run of the program, its reason line and the
// work files a fetch leaves.
#pragma once
#include <cstddef>

#include "platform/limits.h"

struct HistoryItem;

// The order for item (flags: the retrieval flags), the body to go to
// body. pin: the key trusted for the origin, loginScheme: the challenge's
// scheme for the login sent (each null: none). False when the order
// cannot be created or written whole.
bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme);

// kFetchStopped: the user stopped it (CTRL+C ended netgrab).
enum FetchOutcome { kFetchFailed, kFetchResponse, kFetchBodyCut, kFetchStopped };

// Runs netgrab on the order; login ("user:password", or null) goes on its
// standard input. *status gets the exit status (-1 when the program did
// not start or did not end by itself).
FetchOutcome runFetch(const char* orderPath, const char* login, int* status);

// The reports netgrab writes only on a failure (or, for the note, when it
// left the jar out), removed before a run so that an old one cannot stand
// for it.
void clearFetchReports();

// A reason line is kept to what two console lines hold.
constexpr int kReasonField = 2 * kScreenColumns;

// netgrab's reason line (Shift_JIS, text mode), "" for none; cut on a
// character boundary, control bytes made visible.
void readFetchReason(char* out, size_t size);

// netgrab's note of a cookie jar it fetched without (its reason line, its
// name before it left out), as readFetchReason reads; "" for none.
void readFetchNote(char* out, size_t size);

// Removes the order and every work file of the run but the body.
void removeFetchFiles(const char* orderPath);
