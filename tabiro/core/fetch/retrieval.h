// Retrieval: a HistoryItem becomes a Document, by the cache program, the
// fetch program (http, https when allowed, ftp through a proxy), a copy of
// a local file or a saved response. Every failure is a message document.
// The steps are cache_pages.h, program_fetch.h and local_reading.h.
#pragma once

struct Document;
struct HistoryItem;

// Never null: a message document on any failure, fetchStoppedDocument
// when the user stopped the fetch.
Document* retrieveItem(const HistoryItem* item, unsigned flags);
// Whether retrieval reads URLs of this one's scheme (http, file, ngres;
// https and ftp as the settings allow). mailto:, javascript: and the
// like are never fetched.
bool retrievesScheme(const char* url);
