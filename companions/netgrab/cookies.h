// Cookies through curl's engine. The user's jar (-j) holds the cookies
// with an expiry date; session cookies go to the session jar the order
// names (the browser's private work directory, gone when it exits), or
// are dropped at the end of the run when there is none. Both are read at
// the start and rewritten whole at the end, 0600 in a 0700 directory,
// oldest first and bounded: past 50 cookies for a host or 3,000 in all
// the oldest go, so no server can grow the jars every fetch reads whole.
// A resident netgrab keeps the cookies in memory between orders (a curl
// share) as the jars hold them: it reads the jars again only when they
// changed (another program wrote them, or its own cookies changed and it
// wrote them, bounded), and writes them only when its cookies changed.
#pragma once
#include <curl/curl.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

#include "companions/netgrab/failure.h"

struct CookieJars {
  const char* persistent = nullptr;  // null: the engine stays off
  const char* session = nullptr;
};

// A jar file as last read: another program's write shows as a change of
// any of these.
struct JarStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
};

// What a resident netgrab's engine is known to hold: the jars as it read
// them. The texts are malloc'ed; forgetCookieMemory frees them.
struct CookieMemory {
  bool loaded = false;         // the engine holds what the jars below held
  char* persistent = nullptr;  // the jars' paths then
  char* session = nullptr;
  JarStamp persistentStamp, sessionStamp;
  char* lines = nullptr;  // the engine's cookie lines just after, joined
};
void forgetCookieMemory(CookieMemory* memory);

// Makes the jars' directories when missing (0700), refuses a directory
// that others may enter and a jar that is not a readable regular file,
// then loads the jars into curl. 0, or -1 with the reason and in *detail
// the path it concerns. With memory (a resident run, curl sharing its
// cookies), the jars are read only when memory does not match them;
// without a persistent jar the shared cookies are dropped.
int loadCookies(CURL* curl, const CookieJars& jars, NetgrabMessage* why,
                const char** detail, CookieMemory* memory = nullptr);

// The bounds (RFC 6265, 6.1, asks a client for at least these).
inline constexpr size_t kCookiesPerHost = 50;
inline constexpr size_t kCookiesInAll = 3000;

// Writes the engine's cookies back within the bounds; with memory, only
// when they differ from what was read, and the jars are read again for
// the next order, so the engine holds the bounded jars, as a run of its
// own would find them. 0, or -1 with the path that failed.
int saveCookies(CURL* curl, const CookieJars& jars, const char** failedPath,
                CookieMemory* memory = nullptr);

// True for a line of curl's cookie list that is a session cookie (its
// expiry field, the fifth, is 0).
bool isSessionCookie(const char* line);
