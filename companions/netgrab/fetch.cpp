#include "companions/netgrab/fetch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "companions/netgrab/certificate.h"
#include "companions/netgrab/cookies.h"
#include "companions/netgrab/login.h"
#include "companions/netgrab/post.h"
#include "companions/netgrab/progress.h"
#include "companions/netgrab/proxy_bypass.h"
#include "companions/netgrab/response_head.h"
#include "companions/netgrab/url_send.h"
#include "common/url_origin.h"
#include "platform/file.h"

namespace {

double monotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Everything the curl callbacks share for one fetch.
struct Transfer {
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  PostBody post;
  bool posting = false;  // this hop sends the body
  char* origin = nullptr;  // the order's URL, as sent
  char* referer = nullptr;  // the request header file's Referer, judged again at every hop
  const Credentials* login = nullptr;
  LoginScheme loginScheme = kLoginAny;
  const char* pinnedKey = nullptr;
  const NetgrabOptions* options = nullptr;
  FetchSession* session = nullptr;  // null: this run alone
  char* directHosts = nullptr;  // the no-proxy list, malloc'ed
  int body = -1;
  int64_t written = 0;     // decoded bytes of this hop's body
  bool decoding = false;   // this hop's body has a Content-Encoding
  bool cut = false;        // the body was stopped at a limit...
  NetgrabMessage cutReason = kMsgBodyCut;  // ...this one
  bool timedOut = false;   // the time limit came before any body
  bool writeFailed = false;
  int writeError = 0;  // errno of the failed write
  ResponseHead head;
  Progress progress;
  double start = 0;
  int64_t lastNow = 0, lastTotal = 0;
  char error[CURL_ERROR_SIZE] = "";
};

double elapsed(const Transfer* t) { return monotonicSeconds() - t->start; }

void cutBody(Transfer* t, NetgrabMessage reason) {
  t->cut = true;
  t->cutReason = reason;
}

// More decoded bytes per byte received than the limit allows: a bomb.
bool ratioExceeded(Transfer* t) {
  long ratio = t->options->maxRatio;
  if (!t->decoding || ratio <= 0 || t->written <= kRatioFloor) return false;
  curl_off_t wire = 0;
  curl_easy_getinfo(t->curl, CURLINFO_SIZE_DOWNLOAD_T, &wire);
  return wire > 0 && t->written / ratio > int64_t(wire);
}

size_t onBody(char* data, size_t size, size_t count, void* context) {
  Transfer* t = static_cast<Transfer*>(context);
  size_t n = size * count, keep = n;
  if (t->written == 0) {
    char ignored[8];
    t->decoding = headFind(&t->head, "content-encoding", ignored, sizeof ignored);
  }
  int64_t maxBody = t->options->maxBody;
  if (maxBody && t->written + int64_t(n) > maxBody) {
    keep = size_t(maxBody - t->written);
    cutBody(t, kMsgBodyCut);
  }
  if (keep && hostWrite(t->body, data, keep) != long(keep)) {
    t->writeFailed = true;
    t->writeError = hostLastError();
    return 0;
  }
  t->written += int64_t(keep);
  if (!t->cut && ratioExceeded(t)) cutBody(t, kMsgRatioCut);
  return t->cut ? 0 : n;  // a short count stops the transfer
}

size_t onHeader(char* data, size_t size, size_t count, void* context) {
  Transfer* t = static_cast<Transfer*>(context);
  headAddLine(&t->head, data, size * count);
  return t->head.noMemory ? 0 : size * count;
}

// The figures shown are the decoded bytes written, the ones the disk and
// the browser see; the wire total means nothing for a compressed body.
int onProgress(void* context, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  Transfer* t = static_cast<Transfer*>(context);
  t->lastNow = t->written;
  t->lastTotal = t->decoding ? 0 : total;
  double seconds = elapsed(t);
  progressUpdate(&t->progress, t->lastNow, t->lastTotal, seconds);
  if (t->session && browserHungUp(t->session)) return 1;  // nobody waits for this page
  long limit = t->options->totalTimeout;
  if (limit <= 0 || seconds < double(limit)) return 0;
  // A body still coming keeps what came; with nothing yet it is a timeout.
  if (t->written > 0) cutBody(t, kMsgTimeCut);
  else t->timedOut = true;
  return 1;
}

NetgrabStatus fail(FetchReport* r, NetgrabStatus status, NetgrabMessage m,
                   const char* detail) {
  return setOutcome(r, status, m, detail);
}

// What every connection of the fetch shares, the certificate probe's too.
void setConnectionOptions(CURL* c, const Order& order, const NetgrabOptions& o,
                          const char* directHosts) {
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // The order's proxy, else the one libcurl takes from http_proxy,
  // https_proxy and all_proxy (nothing set here); either way the hosts of
  // the direct list go straight.
  if (order.proxy) {
    curl_easy_setopt(c, CURLOPT_PROXY, order.proxy);
    curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
    curl_easy_setopt(c, CURLOPT_PROXYPORT, long(order.proxyPort));
  }
  curl_easy_setopt(c, CURLOPT_NOPROXY, directHosts);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, o.connectTimeout);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

void setCommonOptions(Transfer* t, const Order& order, const NetgrabOptions& o) {
  CURL* c = t->curl;
  setConnectionOptions(c, order, o, t->directHosts);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(c, CURLOPT_USERAGENT, o.userAgent);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (o.stallTimeout > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, o.stallTimeout);
  }
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

// curl sends Basic alone with the first request; given a choice it asks
// the server first.
long authSchemes(LoginScheme scheme) {
  switch (scheme) {
    case kLoginBasic: return long(CURLAUTH_BASIC);
    case kLoginDigest: return long(CURLAUTH_DIGEST);
    case kLoginAny: break;
  }
  return long(CURLAUTH_BASIC | CURLAUTH_DIGEST);
}

// The login and the trusted key go only to the host of the order's URL: a
// redirect elsewhere gets neither (and full certificate checks).
void setHomeOptions(Transfer* t, const char* url) {
  CURL* c = t->curl;
  bool home = (t->login || t->pinnedKey) && sameOrigin(url, t->origin);
  bool login = home && t->login;
  curl_easy_setopt(c, CURLOPT_USERNAME, login ? t->login->user : nullptr);
  curl_easy_setopt(c, CURLOPT_PASSWORD, login ? t->login->password : nullptr);
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, login ? authSchemes(t->loginScheme) : long(CURLAUTH_BASIC));
  bool pinned = home && t->pinnedKey;
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, pinned ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, pinned ? t->pinnedKey : nullptr);
}

// The page a request comes from is told to each hop as browsers tell it:
// a redirect to another host gets the origin only, to http from https
// nothing.
void setReferer(Transfer* t, const char* url) {
  const char* sent = nullptr;
  size_t size = t->referer ? strlen(t->referer) + 2 : 0;  // the origin and its "/" fit
  char* referer = size ? static_cast<char*>(malloc(size)) : nullptr;
  if (referer && refererFor(t->referer, url, referer, size)) sent = referer;
  curl_easy_setopt(t->curl, CURLOPT_REFERER, sent);  // curl keeps its own copy
  free(referer);
}

// One request; the body file starts empty for every hop so that only the
// last response's body stays.
CURLcode performHop(Transfer* t, const char* url, const char* bodyPath) {
  if (t->body >= 0) hostClose(t->body);
  t->body = hostCreate(bodyPath);
  if (t->body < 0) {
    t->writeFailed = true;
    t->writeError = hostLastError();
    return CURLE_WRITE_ERROR;
  }
  t->written = 0;
  t->decoding = false;
  headClear(&t->head);
  t->error[0] = '\0';
  if (t->posting) {
    setPostOptions(t->curl, &t->post);
  } else {
    curl_easy_setopt(t->curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(t->curl, CURLOPT_HTTPHEADER, t->headers);
  }
  setHomeOptions(t, url);
  setReferer(t, url);
  curl_easy_setopt(t->curl, CURLOPT_URL, url);
  return curl_easy_perform(t->curl);
}

NetgrabStatus transferFailure(Transfer* t, CURLcode rc, const Order& order,
                              FetchReport* r) {
  // A full disk is named: the page could not be kept, not its file's name.
  // What came of the body goes, so that the reason finds room on that disk.
  if (t->writeFailed) {
    if (t->body >= 0) hostTruncate(t->body, 0);
    return fail(r, kStatusTransfer, hostDiskFullError(t->writeError) ? kMsgDiskFull : kMsgBodyWrite,
                order.bodyPath);
  }
  if (t->head.noMemory) return fail(r, kStatusTransfer, kMsgNoMemory, nullptr);
  if (t->timedOut) return fail(r, kStatusTimeout, kMsgTimeout, nullptr);
  // curl runs out of room, and says "out of memory", for a header line
  // over its bound; before any body byte, that is what it was.
  if (rc == CURLE_OUT_OF_MEMORY && t->written == 0) {
    char bound[32];
    snprintf(bound, sizeof bound, "> %d KB", CURL_MAX_HTTP_HEADER / 1024);
    return fail(r, kStatusTransfer, kMsgHeaderTooLong, bound);
  }
  CurlFailure f = classifyCurlError(rc);
  return fail(r, f.status, f.message, *t->error ? t->error : curl_easy_strerror(rc));
}

// A refused certificate of the order's own host is described in the
// Certificate-Output file, for the user to trust for one run.
void describeCertificate(Transfer* t, const Order& order, const char* url,
                         const FetchReport* r) {
  if (r->status != kStatusTls || !order.certificatePath || !sameOrigin(url, t->origin)) return;
  CURL* probe = curl_easy_init();
  if (!probe) return;
  setConnectionOptions(probe, order, *t->options, t->directHosts);
  reportCertificate(probe, url, order.certificatePath);
  curl_easy_cleanup(probe);
}

long responseCode(Transfer* t) {
  long code = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Where a redirect leads, or null when the response is final. A target
// netgrab will not go to ends the chain too, with a note.
const char* nextHop(Transfer* t, bool viaProxy, FetchReport* r) {
  long code = responseCode(t);
  char* target = nullptr;
  curl_easy_getinfo(t->curl, CURLINFO_REDIRECT_URL, &target);
  r->httpCode = code;
  if (code < 300 || code > 399 || !target) return nullptr;
  if (schemeAllowed(target, viaProxy)) return target;
  fail(r, kStatusOtherHttp, kMsgRedirectNotFollowed, target);
  return nullptr;
}

NetgrabStatus finish(Transfer* t, const Order& order, FetchReport* r) {
  char* finalUrl = nullptr;
  curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &finalUrl);
  char fallback[32];
  snprintf(fallback, sizeof fallback, "HTTP/1.0 %ld", r->httpCode);
  // A POST order learns whether its answer came to a GET after a redirect.
  const char* method = nullptr;
  if (order.method == kMethodPost) method = t->posting ? kNetgrabPost : kNetgrabGet;
  if (writeResponseHeader(order.headerPath, &t->head, finalUrl ? finalUrl : order.uri, method,
                          fallback) != 0)
    return fail(r, kStatusTransfer, hostDiskFullError(hostLastError()) ? kMsgDiskFull : kMsgHeaderWrite,
                order.headerPath);
  if (t->cut) return fail(r, kStatusBodyCut, t->cutReason, order.bodyPath);
  r->status = r->httpCode >= 200 && r->httpCode <= 299 ? kStatusOk : kStatusOtherHttp;
  return r->status;
}

// *url is malloc'ed and replaced at every hop; the caller frees it.
NetgrabStatus follow(Transfer* t, const Order& order, char** url, FetchReport* r) {
  for (int hop = 0;; ++hop) {
    CURLcode rc = performHop(t, *url, order.bodyPath);
    if (t->cut) {
      r->httpCode = responseCode(t);
      return finish(t, order, r);
    }
    if (rc != CURLE_OK) {
      transferFailure(t, rc, order, r);
      describeCertificate(t, order, *url, r);
      return r->status;
    }
    const char* next = nextHop(t, order.proxy != nullptr, r);
    if (!next) return finish(t, order, r);
    if (hop == kMaxRedirects)
      return fail(r, kStatusTransfer, kMsgTooManyRedirects, next);
    if (!redirectKeepsMethod(r->httpCode)) t->posting = false;
    char* copy = encodeUrlForSending(next);
    if (!copy) return fail(r, kStatusTransfer, kMsgNoMemory, nullptr);
    free(*url);
    *url = copy;
  }
}

void noteJar(FetchReport* r, NetgrabMessage why, const char* path) {
  r->hasNote = true;
  r->note = why;
  r->noteDetail = path;
}

NetgrabStatus checkScheme(const Order& order, FetchReport* r) {
  if (schemeAllowed(order.uri, order.proxy != nullptr)) return kStatusOk;
  NetgrabMessage m =
      urlScheme(order.uri) == kSchemeFtp ? kMsgFtpNeedsProxy : kMsgUnsupportedScheme;
  return fail(r, kStatusBadOrder, m, order.uri);
}

}  // namespace

NetgrabStatus runFetch(const Order& order, const NetgrabOptions& options,
                       const Credentials* login, bool terminal, FetchReport* report,
                       FetchSession* session) {
  *report = FetchReport{};
  if (checkScheme(order, report) != kStatusOk) return report->status;
  Transfer t;
  NetgrabMessage why = kMsgTransfer;
  if (order.requestHeaderPath &&
      readRequestHeaders(order.requestHeaderPath, &t.headers, &why) != 0)
    return fail(report, kStatusBadOrder, why, order.requestHeaderPath);
  t.referer = takeRequestHeader(&t.headers, "Referer");
  if (order.method == kMethodPost) {
    if (openPostBody(order, t.headers, &t.post, &why) != 0) {
      curl_slist_free_all(t.headers);
      free(t.referer);
      return fail(report, kStatusBadOrder, why, order.requestBodyPath);
    }
    t.posting = true;
  }
  char* url = encodeUrlForSending(order.uri);
  t.origin = url ? strdup(url) : nullptr;
  t.login = login;
  t.loginScheme = order.loginScheme;
  t.pinnedKey = order.pinnedKey;
  t.options = &options;
  t.session = session;
  t.directHosts = directHostList(environmentNoProxy(), options.loopbackViaProxy);
  t.curl = curl_easy_init();
  NetgrabStatus status;
  if (!url || !t.origin || !t.directHosts || !t.curl) {
    status = fail(report, kStatusTransfer, kMsgNoMemory, nullptr);
  } else {
    t.progress.quiet = options.quiet;
    t.progress.terminal = terminal;
    t.start = monotonicSeconds();
    setCommonOptions(&t, order, options);
    if (session) curl_easy_setopt(t.curl, CURLOPT_SHARE, session->share);
    CookieMemory* memory = session ? &session->cookies : nullptr;
    CookieJars jars;
    jars.persistent = options.cookieJar[0] ? options.cookieJar : nullptr;
    jars.session = order.sessionCookiePath;
    const char* where = nullptr;
    // A jar that cannot be used stops no page: it is fetched without
    // cookies, and the caller is told why.
    if (loadCookies(t.curl, jars, &why, &where, memory) != 0) {
      noteJar(report, why, where);
      jars = CookieJars{};
    }
    status = follow(&t, order, &url, report);
    progressEnd(&t.progress, t.lastNow, t.lastTotal, monotonicSeconds() - t.start);
    if (saveCookies(t.curl, jars, &where, memory) != 0) noteJar(report, kMsgCookieJarWrite, where);
  }
  free(url);
  free(t.origin);
  free(t.referer);
  free(t.directHosts);
  if (t.body >= 0) hostClose(t.body);
  if (t.curl) curl_easy_cleanup(t.curl);
  curl_slist_free_all(t.headers);
  closePostBody(&t.post);
  headFree(&t.head);
  return status;
}
