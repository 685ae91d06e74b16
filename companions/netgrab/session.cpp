/*
 * Sets up and tears down the state that successive fetches share, and notes when the browser has
 * gone.
 */
#include "companions/netgrab/session.h"

#include <initializer_list>

#include "platform/resident_child.h"

int openFetchSession(FetchSession* s, int browserFd) {
  *s = FetchSession{};
  s->browserFd = browserFd;
  s->share = curl_share_init();
  if (!s->share) return -1;
  // One process, one thread: no locks to set.
  for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION,
                              CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_COOKIE}) {
    if (curl_share_setopt(s->share, CURLSHOPT_SHARE, data) != CURLSHE_OK) {
      // Frees the share even when only some kinds of data were accepted.
      closeFetchSession(s);
      return -1;
    }
  }
  return 0;
}

void closeFetchSession(FetchSession* s) {
  // Easy handles must have let go of the share by now, or libcurl refuses to free it.
  if (s->share) curl_share_cleanup(s->share);
  forgetCookieMemory(&s->cookies);
  *s = FetchSession{};
}

bool browserHungUp(FetchSession* s) {
  // Once noted, the hang-up stays noted and the socket is not asked again.
  if (!s->browserGone && s->browserFd >= 0 && residentParentGone(s->browserFd))
    s->browserGone = true;
  return s->browserGone;
}
