// What netgrab gives only to the host the browser asked for: a user's
// name and password read from standard input (never from a file, so they
// are never left on disk), and the certificate key the user chose to
// trust for this run.
#pragma once
#include <cstddef>

// A user name or a password, each; far past what a person types, and the
// line read for both (2 x this) is bounded by it.
enum { kCredentialsSize = 1024 };

struct Credentials {
  char user[kCredentialsSize] = "";
  char password[kCredentialsSize] = "";
};

// Reads one line "user:password" (the first colon splits; CR LF or LF
// ends it) from fd, without reading past its end. 0, or -1 when there is
// no such line or it is too long.
int readCredentials(int fd, Credentials* out);
// The same from a line already read (a resident netgrab's order brings it).
int parseCredentials(const char* line, Credentials* out);
// Overwrites both texts so that no copy stays in memory.
void wipeCredentials(Credentials* c);

// True when both URLs have the same scheme, host and port.
bool sameOrigin(const char* a, const char* b);
