// The back cache: the prepared documents of recent history entries, kept
// with every work file they own, so that Back and Forward show them again
// without running any child. Bounded by kBackCachePages and
// kBackCacheBytes (limits.h) over all screens, least recently left first.
#pragma once
#include <cstdint>

#include "platform/file.h"
#include "platform/limits.h"
#include "tabiro/core/page/document.h"

struct Document;
struct HistoryItem;
struct HistoryRing;
struct PostBody;

struct KeptDocument {
  const HistoryRing* history;  // the screen's history that holds the entry; not owned
  char* url;             // owned: the entry's URL without its fragment
  PostBody* post;        // owned: the body of the request it answers, null for a GET
  Document* document;    // owned
  uint64_t bytes;        // its work files together
  uint64_t leftAt;       // larger: left more recently
  // Its work files as they were when kept, in documentWorkFiles order: a
  // file gone or put in place of one is never shown as the page.
  HostFileId files[kDocumentFilesMax];
  int fileCount;
};

// The browser record holds the one in use (browser.h).
struct BackCache {
  KeptDocument kept[kBackCachePages];
  int count;
  uint64_t bytes;
  uint64_t clock;
};

// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
BackCache* useBackCache(BackCache* part);
BackCache& currentBackCache();

void openBackCache(BackCache* c);
// Releases every kept document with its files.
void closeBackCache(BackCache* c);

// Kept documents are known by the request they answer: the URL (its
// fragment aside) and the POST body (none for a GET), so the answer to a
// form posted to its own URL is never the page a GET of that URL got.
//
// Takes the document a screen leaves, loaded for item: kept when it can be
// shown again as it is (a prepared HTML page or a text, its request still
// an entry of the screen's history, within the bounds), else released.
// Kept documents the screen's history no longer names go.
void keepDocument(const HistoryRing* history, const HistoryItem* item, Document* doc);
// The kept document of the screen's entry for url (its fragment aside) by
// post (null: a GET), taken out of the cache and handed to the caller;
// null when none is kept, or when one of its work files is no longer the
// regular file that was kept (gone, replaced, a link or a FIFO now): that
// one is released, so the page is fetched again.
Document* takeKeptDocument(const HistoryRing* history, const char* url, const PostBody* post);
// Releases what the screen kept for entries its history no longer holds
// (after a load cut off the entries ahead).
void dropForgottenDocuments(const HistoryRing* history);
// Releases everything the screen kept (it closes).
void dropKeptDocuments(const HistoryRing* history);
