// Cookies through curl's engine. The user's jar (-j) holds the cookies
// with an expiry date; session cookies go to the session jar the order
// names (the browser's private work directory, gone when it exits), or
// are dropped at the end of the run when there is none. Both are read at
// the start and rewritten whole at the end, 0600 in a 0700 directory,
// oldest first and bounded: past 50 cookies for a host or 3,000 in all
// the oldest go, so no server can grow the jars every fetch reads whole.
#pragma once
#include <curl/curl.h>

#include <cstddef>

#include "companions/netgrab/failure.h"

struct CookieJars {
  const char* persistent = nullptr;  // null: the engine stays off
  const char* session = nullptr;
};

// Makes the jars' directories when missing (0700), refuses a directory
// that others may enter and a jar that is not a readable regular file,
// then loads the jars into curl. 0, or -1 with the reason and in *detail
// the path it concerns.
int loadCookies(CURL* curl, const CookieJars& jars, NetgrabMessage* why,
                const char** detail);

// The bounds (RFC 6265, 6.1, asks a client for at least these).
inline constexpr size_t kCookiesPerHost = 50;
inline constexpr size_t kCookiesInAll = 3000;

// Writes the engine's cookies back within the bounds. 0, or -1 with the
// path that failed.
int saveCookies(CURL* curl, const CookieJars& jars, const char** failedPath);

// True for a line of curl's cookie list that is a session cookie (its
// expiry field, the fifth, is 0).
bool isSessionCookie(const char* line);
