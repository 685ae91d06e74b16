// netgrab run on an order: its options from the settings (%D the user's
// data directory), a login on its standard input, its exit status read
// as the fetch's outcome; the netgrab that stays between pages.
#pragma once

struct ResidentChild;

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
