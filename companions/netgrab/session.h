// What a resident netgrab keeps from one order to the next: one curl share
// for the open connections (HTTP keep-alive), the TLS sessions, the DNS
// answers and the cookies; what its cookie jars are known to hold; and the
// browser's end of the order socket, watched during a fetch so that
// netgrab never outlives the browser.
#pragma once
#include <curl/curl.h>

#include "companions/netgrab/cookies.h"

struct FetchSession {
  CURLSH* share = nullptr;
  CookieMemory cookies;
  int browserFd = -1;       // the order socket
  bool browserGone = false;  // it hung up during a fetch
};

// The share made with everything above in it; curl_global_init must have
// been called. 0, or -1 without memory.
int openFetchSession(FetchSession* session, int browserFd);
// Closes every connection and frees the share and the memory.
void closeFetchSession(FetchSession* session);

// True (and noted) when the browser has hung up.
bool browserHungUp(FetchSession* session);
