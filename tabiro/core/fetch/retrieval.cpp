// Retrieval: the cache program first, then one function per scheme (the
// fetch program, a local copy, a saved response), and the cache store.
#include "tabiro/core/fetch/retrieval.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/installed.h"
#include "common/strings.h"
#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "protocol/netgrab_order.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/fetch/dir_listing.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/fetch/fetch_trust.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_names.h"
#include "tabiro/core/fetch/netgrab_order.h"
#include "tabiro/core/page/view_source.h"
#include "tabiro/texts.h"

namespace {

constexpr int kSchemeMax = 9;  // longer: not a scheme we know

Document* message(int n) { return messageDocument(n); }

// A fresh unique work path into out; false when no name is free.
bool takeUniquePath(char* out) {
  const char* path = uniqueWorkPath();
  if (path == nullptr) return false;
  boundedCopy(out, kPathField, path);
  return true;
}

// Reads a response around a body copy; the copy goes when no document
// comes of it.
Document* readCopiedResponse(const char* url, const char* body, const char* header) {
  Document* doc = readResponse(url, body, header);
  if (doc == nullptr) hostDelete(body);
  return doc;
}


// netgrab's note, kept for a page to show when none was shown this run:
// the text row with the note's reason after it.
void keepFetchNote() {
  FetchNotes& notes = currentFetchNotes();
  if (notes.said || notes.text[0]) return;
  char reason[kReasonField];
  readFetchNote(reason, sizeof reason);
  if (!reason[0]) return;
  snprintf(notes.text, sizeof notes.text, tabiroText(kCookieNoteText), reason);
  notes.text[textCutLength(hostTextCode(), notes.text, sizeof notes.text - 1)] = '\0';
}

}  // namespace

const char* takeFetchNotice() {
  FetchNotes& notes = currentFetchNotes();
  if (notes.said || !notes.text[0]) return nullptr;
  notes.said = true;
  return notes.text;
}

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

// Forgets what the fetch was given, the secrets first.
void endTrust(FetchTrust* t) {
  releaseHistoryItem(t->retry);
  memset(t, 0, sizeof *t);
}

}  // namespace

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
    clearFetchReports();
    outcome = runFetch(orderPath, t.login[0] ? t.login : nullptr, &status);
    bool again = outcome == kFetchResponse && trusted && loginWanted(&t, asked);
    if (t.retry) asked = t.retry;  // also when the user said no: its 401 is the page
    if (again) continue;
    if (outcome == kFetchFailed && status == kStatusTls && trusted && trustWanted(&t))
      continue;
    break;
  }
  // A login that got past the challenge is kept for its realm this run.
  if (t.login[0] && outcome == kFetchResponse) keepLogin(t.origin, t.realm, t.login);
  keepFetchNote();
  Document* doc = nullptr;
  if (outcome == kFetchStopped) {
    hostDelete(body);
    doc = fetchStoppedDocument();
  } else if (outcome != kFetchFailed) {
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

}  // namespace

// A page's source is read where the page is: view-source: of a URL
// retrieval reads (once: a source of a source is none).
bool retrievesScheme(const char* url) {
  if (const char* target = viewSourceTarget(url)) return !isViewSourceUrl(target) && retrievesScheme(target);
  UrlParts parts;
  return url && schemeRuleFor(*splitUrl(url, &parts)) != nullptr;
}

namespace {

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

namespace {

// The source entry's page retrieved as any page is (the cache first), and
// its bytes made the source document; a failure is the page's message.
Document* retrieveSource(const HistoryItem* item, unsigned flags) {
  const char* target = viewSourceTarget(item->url);
  if (!retrievesScheme(item->url)) return message(kMessageUnsupportedProtocol);
  HistoryItem* page = makeHistoryItem(target, item->referrer);
  if (!page) return message(kMessageNoMemory);
  Document* doc = retrieveItem(page, flags);
  releaseHistoryItem(page);
  if (doc->kind == kMessageDocument) return doc;
  Document* source = sourceDocument(doc, item->url);
  releaseDocument(doc);
  return source ? source : message(kMessageNoWorkFile);
}

}  // namespace

Document* retrieveItem(const HistoryItem* item, unsigned flags) {
  if (item == nullptr || item->url == nullptr) return message(kMessageSomeError);
  if (isViewSourceUrl(item->url)) return retrieveSource(item, flags);
  // A POST answer belongs to that one submission: never looked up or kept.
  if (item->post) return retrieveByScheme(item, flags | BypassCache);
  if (!(flags & BypassCache)) {
    if (Document* cached = lookUpCache(item->url)) return cached;
  }
  Document* doc = retrieveByScheme(item, flags);
  if (doc != nullptr && doc->storable) storeInCache(doc);
  return doc ? doc : message(kMessageSomeError);
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<FetchNotes> gNotes("browser record");

}  // namespace

FetchNotes* useFetchNotes(FetchNotes* part) { return gNotes.install(part); }
FetchNotes& currentFetchNotes() { return gNotes.get(); }
