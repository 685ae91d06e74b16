// What a netgrab run leaves: its reason line, its note, and the work
// files of the run.
#pragma once
#include <cstddef>

#include "platform/limits.h"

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
