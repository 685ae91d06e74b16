// A child program that may stay after its first run and take further
// requests, so that what it keeps (open connections, a cookie jar in
// memory) serves every page. The parent offers it one end of a socket pair,
// named in the environment; a program that takes the offer answers its
// first run's status on the socket instead of exiting, then reads requests
// there. A program that does not know the offer runs and exits as any
// child, and is reported as hostRunChild reports it. The pair has no name
// in the file system, so no other process can reach either end, and its
// hang-up tells each side that the other is gone.
//
// Frames (integers little-endian): a request is u16 count, then count x
// (u32 length, bytes), texts without NUL; a reply is one u32, the status.
#pragma once
#include <cstddef>

#include "platform/process.h"

// Bounds of a request: the texts one order takes (the fetch options, the
// order's path, a login line) and the longest of them, a definition line
// with a host path in it or a host path itself, with room to spare.
enum { kResidentTextsMax = 4, kResidentTextMax = 16384 };

// The variable that names the child's end, as a descriptor number.
inline constexpr char kResidentSocketVariable[] = "TABIRO_ORDER_FD";

// -- the parent ------------------------------------------------------------

// A child that stayed: its process and the parent's end of the pair.
struct ResidentChild {
  int pid = 0;  // 0: none
  int fd = -1;
};

// Runs name as hostRunChildWithInput does, offering it a fresh pair. A
// child that answers stays: *result is its status (normal termination) and
// *kept holds it. One that ends without an answer is reaped and reported
// as hostRunChild reports it. 0, or -1 when it could not start.
int hostRunChildOffering(const char* name, char* const argv[], const ChildInput* input,
                         ResidentChild* kept, ChildResult* result);

// Hands the kept child one request and waits for its reply, around it what
// every child run has (the terminal in its normal mode, SIGINT ignored).
// 0 with *result: the reply, or the child's end when it ended instead
// (reaped, *child cleared). -1 when there was nobody to ask: none kept, or
// it had ended since (reaped, *child cleared).
int hostAskResident(ResidentChild* child, const char* const texts[], int count,
                    ChildResult* result);

// Ends the kept child: its end closed (it ends at the hang-up), waited for
// a moment, then killed. Also done for every kept child at exit and on the
// signals that end the process.
void hostEndResident(ResidentChild* child);

// -- the child -------------------------------------------------------------

// The child's end of an offered pair, or -1 when none was offered. The
// variable leaves the environment and the end closes on exec, so the
// child's own children are offered nothing.
int residentOfferedSocket();

// The status of a request (or of the first run) to the parent. 0 or -1.
int residentSendStatus(int fd, int status);

// One request, its texts malloc'ed.
struct ResidentRequest {
  int count = 0;
  char* texts[kResidentTextsMax] = {};
};

// Waits for the next request. 0, or -1 at the parent's hang-up and at a
// frame that does not read (too many texts, too long, a NUL inside).
int residentReadRequest(int fd, ResidentRequest* request);
void residentFreeRequest(ResidentRequest* request);

// True when the parent has hung up; never waits.
bool residentParentGone(int fd);

// Writes a request frame; what hostAskResident sends. 0 or -1.
int residentWriteRequest(int fd, const char* const texts[], int count);
