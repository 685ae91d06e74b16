// The order netgrab reads, written from the item and the settings: the
// URL, the files it writes, the proxy, the cookie jar of the run, the
// request headers and a POST body.
#include "tabiro/core/fetch/netgrab_order.h"

#include <cstdio>
#include <cstring>

#include "common/url_origin.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "protocol/netgrab_order.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/base/history_item.h"

namespace {

// The Referer for the item, as browsers send it by default: never the
// login or the fragment of the page, only its origin to another one,
// nothing from https to http. False when none goes.
bool writeReferer(TextStream* out, const HistoryItem* item) {
  if (item->referrer == nullptr || !isOneLineValue(item->referrer)) return false;
  // The origin and its "/" are never longer than the URL they come from.
  size_t size = strlen(item->referrer) + 2;
  char* referer = static_cast<char*>(hostAlloc(size));
  bool sent = referer && refererFor(item->referrer, item->url, referer, size);
  if (sent) textPrintf(out, "Referer: %s\n", referer);
  hostFree(referer);
  return sent;
}

// The definition file's proxy, or one the fetch program takes from the
// environment (its own rules decide which hosts go straight).
bool proxyMayServe() {
  if (proxyHost() != nullptr) return true;
  const char* const names[] = {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY",
                               "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = hostGetEnv(name);
    if (value && *value) return true;
  }
  return false;
}

// The request header lines; true when any was written.
bool writeRequestHeaders(TextStream* out, const HistoryItem* item, unsigned flags) {
  bool any = writeReferer(out, item);
  if ((flags & NoProxyCache) && proxyMayServe()) {
    textPrintf(out, "Pragma: no-cache\n");
    any = true;
  }
  return any;
}

// Writes the request header file and, when it is not empty, its line in
// the order. A file that cannot be made is gone without.
void addRequestHeaders(TextStream* order, const HistoryItem* item, unsigned flags) {
  char path[kPathField];
  boundedCopy(path, sizeof path, workPath(kRequestName));
  TextStream* out = textOpen(path, "w");
  if (out == nullptr) return;
  bool any = writeRequestHeaders(out, item, flags);
  if (textClose(out) == 0 && any) writeNetgrabField(order, kNetgrabRequestHeader, path);
}

// Each value of the order is one line: one with a line break would add
// a field of its own (a body path, a proxy) to the fetch.
bool orderValuesFit(const HistoryItem* item, const char* body) {
  return isOneLineValue(item->url) && isOneLineValue(body) &&
         isOneLineValue(workPath(kResponseName)) && isOneLineValue(workPath(kFetchReasonName)) &&
         isOneLineValue(proxyHost());
}

// A POST body goes to the fetch program in a file of its own, byte for byte.
bool writePostBody(const PostBody* post, const char* path) {
  int handle = hostCreate(path);
  if (handle < 0) return false;
  bool whole = post->length == 0 || hostWrite(handle, post->bytes, post->length) == long(post->length);
  hostClose(handle);
  return whole;
}

bool addPostFields(TextStream* order, const PostBody* post, const char* bodyPath) {
  if (!writePostBody(post, bodyPath)) return false;
  bool whole = writeNetgrabField(order, kNetgrabRequestMethod, kNetgrabPost) == 0 &&
               writeNetgrabField(order, kNetgrabRequestBody, bodyPath) == 0;
  if (post->type && *post->type)
    whole = writeNetgrabField(order, kNetgrabRequestContentType, post->type) == 0 && whole;
  return whole;
}

// The fetch program keeps cookies only when its options name a jar; its
// session cookies then live in the work directory, gone with the run.
bool keepsCookies() {
  const char* options = fetchOptions();
  for (const char* p = options ? options : ""; *p;) {
    p += strspn(p, " \t");
    size_t n = strcspn(p, " \t");
    if (n == 2 && strncmp(p, "-j", 2) == 0) return true;
    p += n;
  }
  return false;
}

}  // namespace

bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme) {
  if (!orderValuesFit(item, body)) return false;
  TextStream* order = textOpen(orderPath, "w");
  if (order == nullptr) return false;
  bool whole = writeNetgrabField(order, kNetgrabUri, item->url) == 0;
  if (item->post && !addPostFields(order, item->post, workPath(kPostBodyName))) {
    textClose(order);
    return false;
  }
  whole = writeNetgrabField(order, kNetgrabResponseBody, body) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabResponseHeader, workPath(kResponseName)) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabErrorOutput, workPath(kFetchReasonName)) == 0 && whole;
  whole = writeNetgrabField(order, kNetgrabCertificateOutput, workPath(kCertificateName)) == 0 &&
          whole;
  if (pin) whole = writeNetgrabField(order, kNetgrabPinnedKey, pin) == 0 && whole;
  // The challenge's scheme: a Basic login goes with the first request.
  if (loginScheme) whole = writeNetgrabField(order, kNetgrabLoginScheme, loginScheme) == 0 && whole;
  if (proxyHost() != nullptr) {
    char port[8];
    snprintf(port, sizeof port, "%u", static_cast<unsigned>(proxyPort()));
    whole = writeNetgrabField(order, kNetgrabProxy, proxyHost()) == 0 && whole;
    whole = writeNetgrabField(order, kNetgrabProxyPort, port) == 0 && whole;
  }
  if (keepsCookies()) {
    whole = writeNetgrabField(order, kNetgrabSessionCookieJar, workPath(kSessionCookiesName)) == 0 &&
            whole;
    // Where netgrab says it went without a jar it could not use.
    whole = writeNetgrabField(order, kNetgrabNoteOutput, workPath(kFetchNoteName)) == 0 && whole;
  }
  addRequestHeaders(order, item, flags);
  return textClose(order) == 0 && whole;
}
