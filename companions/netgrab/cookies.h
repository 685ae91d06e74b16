// Cookies through curl's engine. The user's jar (-j) holds the cookies
// with an expiry date; session cookies go to the session jar the order
// names (the browser's private work directory, gone when it exits), or
// are dropped at the end of the run when there is none. Both are read at
// the start and rewritten whole at the end, 0600 in a 0700 directory.
#pragma once
#include <curl/curl.h>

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

// Writes the engine's cookies back. 0, or -1 with the path that failed.
int saveCookies(CURL* curl, const CookieJars& jars, const char** failedPath);

// True for a line of curl's cookie list that is a session cookie (its
// expiry field, the fifth, is 0).
bool isSessionCookie(const char* line);
