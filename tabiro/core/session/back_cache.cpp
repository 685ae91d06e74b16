// The back cache: a small table of kept documents, looked up by a screen's history and
// request, the least recently left dropped first when a bound is passed.
#include "tabiro/core/session/back_cache.h"

#include <cstring>

#include "common/installed.h"
#include "common/url_forms.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/base/history_item.h"

namespace {

BackCache& cache() { return currentBackCache(); }

// The length of url without its fragment.
size_t documentPartLength(const char* url) {
  const char* hash = urlFragment(url);
  return hash ? size_t(hash - url) : strlen(url);
}

// Both name the same document: the same URL, fragments aside.
bool sameDocument(const char* a, const char* b) {
  size_t n = documentPartLength(a);
  return n == documentPartLength(b) && memcmp(a, b, n) == 0;
}

// Both name the same request: the same document by the same body.
bool sameRequest(const KeptDocument& e, const char* url, const PostBody* post) {
  return sameDocument(e.url, url) && samePost(e.post, post);
}

bool inHistory(const HistoryRing* history, const char* url, const PostBody* post) {
  for (int i = 0, n = historyCount(history); i < n; ++i)
    if (sameDocument(historyEntry(history, i), url) && samePost(historyEntryPost(history, i), post))
      return true;
  return false;
}

// The ids of the document's work files into e; false when one of them is
// not a regular file of its own.
bool noteFiles(const Document* doc, KeptDocument* e) {
  const char* paths[kDocumentFilesMax];
  e->fileCount = documentWorkFiles(doc, paths);
  e->bytes = 0;
  for (int i = 0; i < e->fileCount; ++i) {
    if (hostRegularFileId(paths[i], &e->files[i]) != 0) return false;
    if (paths[i] != borrowedFile(doc)) e->bytes += uint64_t(e->files[i].size);
  }
  return true;
}

// The kept files are still the ones noted, checked without opening any.
bool filesAsKept(const KeptDocument& e) {
  const char* paths[kDocumentFilesMax];
  if (documentWorkFiles(e.document, paths) != e.fileCount) return false;
  for (int i = 0; i < e.fileCount; ++i) {
    HostFileId now;
    if (hostRegularFileId(paths[i], &now) != 0 || !hostSameFileId(now, e.files[i])) return false;
  }
  return true;
}

// What Back can show again without a child: a page already prepared, or
// a text. Other kinds run their viewer; messages are the browser's own.
bool showsAgainAsItIs(const Document* doc) {
  if (doc->kind == kHtmlDocument) return doc->prepared;
  return doc->kind == kTextDocument;
}

// Entry i leaves the table; its document is the caller's when handed back.
Document* removeEntry(int i) {
  BackCache& c = cache();
  KeptDocument& e = c.kept[i];
  Document* doc = e.document;
  c.bytes -= e.bytes;
  hostFree(e.url);
  releasePostBody(e.post);
  c.kept[i] = c.kept[--c.count];
  c.kept[c.count] = KeptDocument{};
  return doc;
}

int oldestEntry() {
  const BackCache& c = cache();
  int oldest = 0;
  for (int i = 1; i < c.count; ++i)
    if (c.kept[i].leftAt < c.kept[oldest].leftAt) oldest = i;
  return oldest;
}

int findEntry(const HistoryRing* history, const char* url, const PostBody* post) {
  const BackCache& c = cache();
  for (int i = 0; i < c.count; ++i)
    if (c.kept[i].history == history && sameRequest(c.kept[i], url, post)) return i;
  return -1;
}

// Room for one more of bytes: the least recently left go until it fits.
void makeRoom(uint64_t bytes) {
  BackCache& c = cache();
  while (c.count > 0 && (c.count >= kBackCachePages || c.bytes + bytes > kBackCacheBytes))
    releaseDocument(removeEntry(oldestEntry()));
}

}  // namespace

void openBackCache(BackCache* c) { *c = BackCache{}; }

void closeBackCache(BackCache* c) {
  for (int i = 0; i < c->count; ++i) {
    releaseDocument(c->kept[i].document);
    hostFree(c->kept[i].url);
    releasePostBody(c->kept[i].post);
  }
  *c = BackCache{};
}

void keepDocument(const HistoryRing* history, const HistoryItem* item, Document* doc) {
  if (!doc) return;
  dropForgottenDocuments(history);
  if (!item || !showsAgainAsItIs(doc) || !inHistory(history, item->url, item->post))
    return releaseDocument(doc);
  int same = findEntry(history, item->url, item->post);
  if (same >= 0) releaseDocument(removeEntry(same));
  KeptDocument entry{};
  char* url = noteFiles(doc, &entry) && entry.bytes <= kBackCacheBytes
                  ? hostStrndup(item->url, documentPartLength(item->url))
                  : nullptr;
  PostBody* post = url ? copyPostBody(item->post) : nullptr;
  if (!url || (item->post && !post)) {
    hostFree(url);
    return releaseDocument(doc);
  }
  makeRoom(entry.bytes);
  BackCache& c = cache();
  entry.history = history;
  entry.url = url;
  entry.post = post;
  entry.document = doc;
  entry.leftAt = ++c.clock;
  c.kept[c.count++] = entry;
  c.bytes += entry.bytes;
}

Document* takeKeptDocument(const HistoryRing* history, const char* url, const PostBody* post) {
  if (!history || !url) return nullptr;
  int i = findEntry(history, url, post);
  if (i < 0) return nullptr;
  bool intact = filesAsKept(cache().kept[i]);
  Document* doc = removeEntry(i);
  if (intact) return doc;
  releaseDocument(doc);
  return nullptr;
}

void dropForgottenDocuments(const HistoryRing* history) {
  BackCache& c = cache();
  for (int i = c.count - 1; i >= 0; --i)
    if (c.kept[i].history == history && !inHistory(history, c.kept[i].url, c.kept[i].post))
      releaseDocument(removeEntry(i));
}

void dropKeptDocuments(const HistoryRing* history) {
  BackCache& c = cache();
  for (int i = c.count - 1; i >= 0; --i)
    if (c.kept[i].history == history) releaseDocument(removeEntry(i));
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<BackCache> gBackCache("browser record");

}  // namespace

BackCache* useBackCache(BackCache* part) { return gBackCache.install(part); }
BackCache& currentBackCache() { return gBackCache.get(); }
