// Retrieval: the cache program first (cache_pages), then one function per
// scheme (the fetch program, a local copy, a saved response), and the
// cache store.
#include "tabiro/core/fetch/retrieval.h"

#include <cstring>
#include <strings.h>

#include "common/url_split.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/cache_pages.h"
#include "tabiro/core/fetch/local_reading.h"
#include "tabiro/core/fetch/program_fetch.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/view_source.h"

namespace {

constexpr int kSchemeMax = 9;  // longer: not a scheme we know

Document* message(int n) { return messageDocument(n); }

}  // namespace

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
