// Retrieval: the cache program first, then one function per scheme (the
// fetch program, a local copy, a saved response), and the cache store.
#include "tabiro/core/retrieval.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/strings.h"
#include "common/url_origin.h"
#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/cache_client.h"
#include "tabiro/core/dir_listing.h"
#include "tabiro/core/document.h"
#include "tabiro/core/fetch_trust.h"
#include "tabiro/core/file_copy.h"
#include "tabiro/core/file_names.h"
#include "tabiro/core/fixed_pages.h"
#include "tabiro/core/history_item.h"
#include "tabiro/core/local_names.h"

namespace {

constexpr int kSchemeMax = 9;         // longer: not a scheme we know

Document* message(int n) { return messageDocument(n); }

// A fresh unique work path into out; false when no name is free.
bool takeUniquePath(char* out) {
  const char* path = uniqueWorkPath();
  if (path == nullptr) return false;
  boundedCopy(out, kPathField, path);
  return true;
}

}  // namespace

namespace {

// Reads a response around a body copy; the copy goes when no document
// comes of it.
Document* readCopiedResponse(const char* url, const char* body, const char* header) {
  Document* doc = readResponse(url, body, header);
  if (doc == nullptr) hostDelete(body);
  return doc;
}

}  // namespace

Document* lookUpCache(const char* url) {
  const char* header = nullptr;
  const char* cachedBody = nullptr;
  if (cacheLookUp(url, &header, &cachedBody) != 0) return nullptr;
  char body[kPathField];
  if (!takeUniquePath(body)) return message(kMessageNoWorkFile);
  // A cached body that cannot be copied is no hit: fetch the page instead.
  if (copyFile(cachedBody, body) != 0) {
    hostDelete(body);
    return nullptr;
  }
  return readCopiedResponse(url, body, header);
}

// A fetched page goes with the status line and headers it came with, so a
// look-up gives back what the server said; any other page with a response
// file made here.
void storeInCache(const Document* doc) {
  if (!isOneLineValue(doc->url)) return;
  if (doc->responsePath[0]) {
    cacheStore(doc->url, doc->responsePath, contentFile(doc));
    return;
  }
  char response[kPathField];
  boundedCopy(response, sizeof response, workPath(kResponseName));
  TextStream* out = textOpen(response, "w");
  if (out == nullptr) return;
  textPrintf(out, "HTTP/1.0 200 Ok\n");
  textPrintf(out, "X-Real-URI: %s\n", doc->url);
  const char* type = doc->mediaType ? mediaTypeName(doc->mediaType) : nullptr;
  if (type != nullptr) textPrintf(out, "Content-Type: %s\n", type);
  if (textClose(out) == 0) cacheStore(doc->url, response, contentFile(doc));
  hostDelete(response);
}

namespace {

// The user's data directory for %D: $XDG_DATA_HOME/tabiro, else
// ~/.local/share/tabiro (netgrab makes it 0700 when it writes there).
void userDataDirectory(char* out, size_t size) {
  const char* xdg = hostGetEnv("XDG_DATA_HOME");
  const char* home = hostGetEnv("HOME");
  if (xdg && *xdg == '/')
    snprintf(out, size, "%s/tabiro", xdg);
  else
    snprintf(out, size, "%s/.local/share/tabiro", home && *home ? home : "");
}

// Setting 315 with each %D replaced by the user's data directory, so the
// shipped definition file can name a per-user cookie jar. A host string,
// or null without memory.
char* expandedFetchOptions() {
  const char* options = fetchOptions();
  if (!options) options = " ";
  char directory[kHostPathField];
  userDataDirectory(directory, sizeof directory);
  size_t count = 0;
  for (const char* p = strstr(options, "%D"); p; p = strstr(p + 2, "%D")) ++count;
  size_t directoryLength = strlen(directory);
  char* out = static_cast<char*>(hostAlloc(strlen(options) + count * directoryLength + 1));
  if (!out) return nullptr;
  char* end = out;
  for (const char* p = options;;) {
    const char* mark = strstr(p, "%D");
    size_t n = mark ? size_t(mark - p) : strlen(p);
    memcpy(end, p, n);
    end += n;
    if (!mark) break;
    memcpy(end, directory, directoryLength);
    end += directoryLength;
    p = mark + 2;
  }
  *end = '\0';
  return out;
}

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
  if (textClose(out) == 0 && any) textPrintf(order, "Request-Header: %s\n", path);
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
  textPrintf(order, "Request-Method: POST\n");
  textPrintf(order, "Request-Body: %s\n", bodyPath);
  if (post->type && *post->type) textPrintf(order, "Request-Content-Type: %s\n", post->type);
  return true;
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

// The order file; false when it cannot be created or written whole.
bool writeFetchOrder(const HistoryItem* item, unsigned flags, const char* body,
                     const char* orderPath, const char* pin, const char* loginScheme) {
  if (!orderValuesFit(item, body)) return false;
  TextStream* order = textOpen(orderPath, "w");
  if (order == nullptr) return false;
  textPrintf(order, "URI: %s\n", item->url);
  if (item->post && !addPostFields(order, item->post, workPath(kPostBodyName))) {
    textClose(order);
    return false;
  }
  textPrintf(order, "Response-Entity-Body: %s\n", body);
  textPrintf(order, "Response-Header: %s\n", workPath(kResponseName));
  textPrintf(order, "Error-Output: %s\n", workPath(kFetchReasonName));
  textPrintf(order, "Certificate-Output: %s\n", workPath(kCertificateName));
  if (pin) textPrintf(order, "Pinned-Key: %s\n", pin);
  // The challenge's scheme: a Basic login goes with the first request.
  if (loginScheme) textPrintf(order, "Login-Scheme: %s\n", loginScheme);
  if (proxyHost() != nullptr) {
    textPrintf(order, "Proxy: %s\n", proxyHost());
    textPrintf(order, "Proxy-Port: %u\n", static_cast<unsigned>(proxyPort()));
  }
  if (keepsCookies()) textPrintf(order, "Session-Cookie-Jar: %s\n", workPath(kSessionCookiesName));
  addRequestHeaders(order, item, flags);
  return textClose(order) == 0;
}

enum FetchOutcome { kFetchFailed, kFetchResponse, kFetchBodyCut };

// The fetch program's status 8: a limit (size, ratio, time) stopped the
// body, and the part that came is kept with the response's header. The
// one place that knows it.
constexpr int kNetgrabBodyCut = 8;

// Exit status 0 (2xx) and 1 (any other status, with the server's page)
// both mean a response was had; 8 a response whose body was cut.
FetchOutcome fetchOutcome(const ChildResult& result) {
  if (result.termination != kChildNormal) return kFetchFailed;
  if (result.status == 0 || result.status == 1) return kFetchResponse;
  return result.status == kNetgrabBodyCut ? kFetchBodyCut : kFetchFailed;
}

// *status gets the fetch program's exit status (-1 when it did not start
// or did not end by itself). A login goes on its standard input, with -u
// first among the options (-A takes the rest of them).
FetchOutcome runFetch(const char* orderPath, const char* login, int* status) {
  char program[] = "netgrab.exe";
  char* options = expandedFetchOptions();
  char order[kPathField + 1] = "@";
  boundedAppend(order, sizeof order, orderPath);
  char withLogin[kHostPathField];
  snprintf(withLogin, sizeof withLogin, "-u %s", options ? options : "");
  char* argv[] = {program, login ? withLogin : options && *options ? options : const_cast<char*>(" "),
                  order, nullptr};
  ChildResult result{};
  *status = -1;
  char line[kLoginLineField + 1];
  snprintf(line, sizeof line, "%s\n", login ? login : "");
  ChildInput input{line, strlen(line)};
  int rc = hostRunChildWithInput("netgrab", argv, login ? &input : nullptr, &result);
  terminalDropTypedKeys();
  memset(line, 0, sizeof line);
  hostFree(options);
  if (rc != 0) return kFetchFailed;
  if (result.termination == kChildNormal) *status = result.status;
  return fetchOutcome(result);
}

// The response file stays with a page the cache may take, under a name of
// its own (the fixed one is the next fetch's).
void keepResponse(Document* doc, const char* response) {
  if (doc->kind == kMessageDocument || !doc->storable) return;
  char kept[kPathField];
  if (takeUniquePath(kept) && hostRename(response, kept) == 0)
    boundedCopy(doc->responsePath, sizeof doc->responsePath, kept);
}

// A cut page is shown for what came, says so, and never enters the cache
// as if it were the whole.
void markBodyCut(Document* doc) {
  if (doc->kind == kMessageDocument) return;
  doc->bodyCut = true;
  doc->storable = false;
}

// A reason line is kept to what two console lines hold.
constexpr int kReasonField = 2 * kScreenColumns;

// The fetch program's reason line (Shift_JIS, text mode), "" for none;
// cut on a character boundary, control bytes made visible.
void readFetchReason(char* out, size_t size) {
  out[0] = '\0';
  TextStream* in = textOpen(workPath(kFetchReasonName), "r");
  if (in == nullptr) return;
  char line[kReasonField];
  if (textGets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = '\0';
    line[textCutLength(hostTextCode(), line, sizeof line - 1)] = '\0';
    visibleText(line, out, size);
    out[textCutLength(hostTextCode(), out, size - 1)] = '\0';
  }
  textClose(in);
}

void removeFetchFiles(const char* orderPath) {
  hostDelete(orderPath);
  hostDelete(workPath(kFetchReasonName));
  hostDelete(workPath(kCertificateName));
  hostDelete(workPath(kPostBodyName));
  hostDelete(workPath(kRequestName));
  hostDelete(workPath(kResponseName));
}

}  // namespace

namespace {

// The fetch program's status 6: the TLS handshake or the certificate failed.
constexpr int kNetgrabTlsFailure = 6;

// A fetch asks again after each login or key the user gives; a login kept
// for the run is sent without asking, so two servers that send each other
// a kept login's challenge in turn are stopped after this many rounds.
constexpr int kTrustRoundsMax = 8;

// What a fetch may send beside its order after asking the user.
struct FetchTrust {
  char origin[kTrustOriginField];  // of the URL the order asks for: the only one that gets these
  char realm[kRealmField];
  char login[kLoginLineField];  // "user:password", or "" for none
  const char* scheme;           // the challenge's, "Basic" or "Digest"
  bool loginTyped;              // asked this time, not one kept
  const char* pin;              // the key trusted for the origin, or null
  HistoryItem* retry;           // owned: the URL a redirect led to that asked for the login
  int rounds;
};

void wipeLogin(FetchTrust* t) {
  memset(t->login, 0, sizeof t->login);
  t->loginTyped = false;
}

// A challenge from another server than the one asked (a redirect led
// there): the login goes to that URL alone, by GET, as the body was meant
// for the URL the form named. The login sent so far got past its own
// server, which sent the fetch on.
bool retarget(FetchTrust* t, const HistoryItem* asked, const char* answered, const char* origin) {
  if (t->login[0]) keepLogin(t->origin, t->realm, t->login);
  wipeLogin(t);
  HistoryItem* retry = makePostItem(answered, asked->referrer, nullptr);
  if (!retry) return false;
  releaseHistoryItem(t->retry);
  t->retry = retry;
  boundedCopy(t->origin, sizeof t->origin, origin);
  t->pin = keptPin(t->origin);
  return true;
}

bool answerChallenge(FetchTrust* t, const HistoryItem* asked, const LoginChallenge& c) {
  // The server that asked is the one that answered 401: the last of the
  // redirects, which the fetch program names.
  const char* answered = c.url ? c.url : asked->url;
  char origin[kTrustOriginField];
  if (!urlOrigin(answered, origin, sizeof origin)) return false;
  if (strcmp(origin, t->origin) != 0 && (!c.url || !retarget(t, asked, c.url, origin))) return false;
  bool refused = t->login[0] != '\0';  // a login was sent and did not get past
  if (refused && !t->loginTyped) forgetLogin(t->origin, c.realm);
  const char* kept = refused ? nullptr : keptLogin(t->origin, c.realm);
  boundedCopy(t->realm, sizeof t->realm, c.realm);
  t->scheme = c.scheme;
  if (kept) {
    boundedCopy(t->login, sizeof t->login, kept);
    t->loginTyped = false;
    return true;
  }
  t->loginTyped = true;
  return askLogin(answered, c.realm, refused, t->login, sizeof t->login);
}

// After a response: true when it asked for a login and one is to be sent
// (kept for the realm, or typed now) to the server that asked; false
// shows the response as it is.
bool loginWanted(FetchTrust* t, const HistoryItem* asked) {
  LoginChallenge c;
  if (!loginChallenge(workPath(kResponseName), &c)) return false;
  bool wanted = ++t->rounds <= kTrustRoundsMax && answerChallenge(t, asked, c);
  releaseLoginChallenge(&c);
  // A login the server still refuses is not kept as one that got past.
  if (!wanted) wipeLogin(t);
  return wanted;
}

// After a TLS failure: true when the user trusts the key the fetch
// program reported for this run.
bool trustWanted(FetchTrust* t) {
  char key[kPinField];
  if (t->pin || !reportedPin(workPath(kCertificateName), key, sizeof key)) return false;
  char reason[kReasonField];
  readFetchReason(reason, sizeof reason);
  if (!offerTrust(reason, workPath(kCertificateName))) return false;
  keepPin(t->origin, key);
  t->pin = keptPin(t->origin);
  return t->pin != nullptr;
}

}  // namespace

// Forgets what the fetch was given, the secrets first.
void endTrust(FetchTrust* t) {
  releaseHistoryItem(t->retry);
  memset(t, 0, sizeof *t);
}

Document* fetchByProgram(const HistoryItem* item, unsigned flags) {
  char body[kPathField];
  if (!takeUniquePath(body)) return message(kMessageNoWorkFile);
  char orderPath[kPathField];
  boundedCopy(orderPath, sizeof orderPath, workPath(kOrderName));
  static FetchTrust t;
  memset(&t, 0, sizeof t);
  bool trusted = urlOrigin(item->url, t.origin, sizeof t.origin);
  t.pin = trusted ? keptPin(t.origin) : nullptr;
  FetchOutcome outcome;
  int status = -1;
  const HistoryItem* asked = item;
  for (;;) {
    const char* scheme = t.login[0] ? t.scheme : nullptr;
    if (!writeFetchOrder(asked, flags, body, orderPath, t.pin, scheme)) {
      removeFetchFiles(orderPath);
      endTrust(&t);
      return message(kMessageNoWorkFile);
    }
    // The program writes these only on a failure: old ones must not stand
    // for this fetch.
    hostDelete(workPath(kFetchReasonName));
    hostDelete(workPath(kCertificateName));
    outcome = runFetch(orderPath, t.login[0] ? t.login : nullptr, &status);
    bool again = outcome == kFetchResponse && trusted && loginWanted(&t, asked);
    if (t.retry) asked = t.retry;  // also when the user said no: its 401 is the page
    if (again) continue;
    if (outcome == kFetchFailed && status == kNetgrabTlsFailure && trusted && trustWanted(&t))
      continue;
    break;
  }
  // A login that got past the challenge is kept for its realm this run.
  if (t.login[0] && outcome == kFetchResponse) keepLogin(t.origin, t.realm, t.login);
  Document* doc = nullptr;
  if (outcome != kFetchFailed) {
    char response[kPathField];
    boundedCopy(response, sizeof response, workPath(kResponseName));
    doc = readCopiedResponse(asked->url, body, response);
    if (doc == nullptr) doc = message(kMessageNoMemory);
    if (outcome == kFetchBodyCut) markBodyCut(doc);
    keepResponse(doc, response);
  } else {
    hostDelete(body);
    char reason[kReasonField];
    readFetchReason(reason, sizeof reason);
    doc = fetchFailureDocument(status, asked->url, reason);
  }
  endTrust(&t);
  removeFetchFiles(orderPath);
  return doc;
}

namespace {

// Copies source to a fresh unique work file and reads it as the body.
Document* readCopy(const char* url, const char* source, const char* header) {
  // A FIFO or a device is no page: refused before a copy could block or
  // fill the disk.
  if (!hostIsReadableRegular(source) || (header && !hostIsReadableRegular(header)))
    return message(kMessageFileNotFound);
  char body[kPathField];
  if (!takeUniquePath(body)) return message(kMessageNoWorkFile);
  if (copyFile(source, body) != 0) {
    hostDelete(body);
    return message(kMessageFileNotFound);
  }
  Document* doc = readCopiedResponse(url, body, header);
  return doc ? doc : message(kMessageNoMemory);
}

}  // namespace

namespace {

// The URL of a directory's listing: without query, ending with "/", so
// that its relative links resolve inside the directory.
bool writeListingHeader(const char* url, const char* headerPath) {
  if (!isOneLineValue(url)) return false;
  TextStream* out = textOpen(headerPath, "w");
  if (out == nullptr) return false;
  size_t length = strcspn(url, "?#");
  bool slash = length > 0 && url[length - 1] == '/';
  textPrintf(out, "HTTP/1.0 200 OK\n");
  textPrintf(out, "Content-Type: text/html\n");
  textPuts("X-Real-URI: ", out);
  textWrite(out, url, length);
  textPrintf(out, "%s\n", slash ? "" : "/");
  return textClose(out) == 0;
}

Document* readDirectory(const char* url, const char* directory) {
  char body[kPathField];
  if (!takeUniquePath(body)) return message(kMessageNoWorkFile);
  if (writeDirectoryListing(directory, body) != 0) {
    hostDelete(body);
    return message(kMessageFileNotFound);
  }
  char header[kPathField];
  boundedCopy(header, sizeof header, workPath(kResponseName));
  Document* doc = writeListingHeader(url, header) ? readCopiedResponse(url, body, header) : nullptr;
  hostDelete(header);
  return doc ? doc : message(kMessageNoWorkFile);
}

}  // namespace

Document* readLocalFile(const char* url) {
  char local[kHostPathField];
  int failure = localFileName(url, local);
  if (failure) return message(failure);
  if (hostIsDirectory(local)) return readDirectory(url, local);
  Document* doc = readCopy(url, local, nullptr);
  typeLocalText(doc);
  return doc;
}

Document* readSavedResponse(const char* url) {
  char body[kPathField], header[kPathField];
  int failure = savedResponsePaths(url, body, header);
  return failure ? message(failure) : readCopy(url, body, header);
}

namespace {

bool ftpAllowed() { return proxyHost() != nullptr && ftpViaProxy() != 0; }
bool httpsAllowed() { return httpsViaFetch() != 0; }

enum SchemeRoute { kRouteFetch, kRouteLocal, kRouteSaved };

struct SchemeRule {
  const char* scheme;    // in lower case; compared in any case
  SchemeRoute route;
  bool (*allowed)();     // null: always
};

constexpr SchemeRule kSchemeRules[] = {
    {"http", kRouteFetch, nullptr},
    {"https", kRouteFetch, httpsAllowed},
    {"file", kRouteLocal, nullptr},
    {"ftp", kRouteFetch, ftpAllowed},
    {"ngres", kRouteSaved, nullptr},
};

// The rule for a split URL's scheme, or null (no scheme, unknown, too
// long, or not allowed by the settings).
const SchemeRule* schemeRuleFor(const UrlParts& parts) {
  if (parts.scheme == nullptr || parts.schemeLength > kSchemeMax) return nullptr;
  for (const SchemeRule& rule : kSchemeRules) {
    if (strlen(rule.scheme) != static_cast<size_t>(parts.schemeLength)) continue;
    if (strncasecmp(rule.scheme, parts.scheme, size_t(parts.schemeLength)) != 0) continue;
    return rule.allowed == nullptr || rule.allowed() ? &rule : nullptr;
  }
  return nullptr;
}

Document* retrieveByScheme(const HistoryItem* item, unsigned flags) {
  UrlParts parts;
  const SchemeRule* rule = schemeRuleFor(*splitUrl(item->url, &parts));
  if (rule == nullptr) return message(kMessageUnsupportedProtocol);
  switch (rule->route) {
    case kRouteFetch: return fetchByProgram(item, flags);
    case kRouteLocal: return readLocalFile(item->url);
    case kRouteSaved: return readSavedResponse(item->url);
  }
  return nullptr;
}

}  // namespace

Document* retrieveItem(const HistoryItem* item, unsigned flags) {
  if (item == nullptr || item->url == nullptr) return message(kMessageSomeError);
  // A POST answer belongs to that one submission: never looked up or kept.
  if (item->post) return retrieveByScheme(item, flags | BypassCache);
  if (!(flags & BypassCache)) {
    if (Document* cached = lookUpCache(item->url)) return cached;
  }
  Document* doc = retrieveByScheme(item, flags);
  if (doc != nullptr && doc->storable) storeInCache(doc);
  return doc ? doc : message(kMessageSomeError);
}
