// The browser's side of the conversation with netgrab (its fields and
// statuses: protocol/netgrab_order.h): the order file and the request
// header file it names, the run of the program, its reason line and the
// work files a fetch leaves.
#pragma once
#include <cstddef>

#include "platform/limits.h"

struct HistoryItem;
struct ResidentChild;

// The order for item (flags: the retrieval flags), the body to go to
// body. pin: the key trusted for the origin, loginScheme: the challenge's
// scheme for the login sent (each null: none). False when the order
// cannot be created or written whole.
bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme);

// kFetchStopped: the user stopped it (CTRL+C ended netgrab).
enum FetchOutcome { kFetchFailed, kFetchResponse, kFetchBodyCut, kFetchStopped };

// Hands netgrab the order; login ("user:password", or null) goes on its
// standard input, or with the order to a netgrab that stays. *status gets
// the exit status (-1 when the program did not start or did not end by
// itself).
FetchOutcome runFetch(const char* orderPath, const char* login, int* status);

// The netgrab that stays between pages (platform/resident_child.h): the
// browser record's part, started by the first fetch; ended with the
// record, at shutdown, and at every exit.
ResidentChild* useFetchProgram(ResidentChild* part);
void endFetchProgram(ResidentChild* fetcher);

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
