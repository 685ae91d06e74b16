// Retrieval: a HistoryItem becomes a Document, by the cache program, the
// fetch program (http, https when allowed, ftp through a proxy), a copy of
// a local file or a saved response. Every failure is a message document.
#pragma once

struct Document;
struct HistoryItem;

// Never null: a message document on any failure.
Document* retrieveItem(const HistoryItem* item, unsigned flags);

// The steps of retrieveItem. Each returns a document (possibly a message
// document) or, for lookUpCache, null when the cache has nothing.
Document* fetchByProgram(const HistoryItem* item, unsigned flags);
Document* readLocalFile(const char* url);
Document* readSavedResponse(const char* url);
Document* lookUpCache(const char* url);
void storeInCache(const Document* doc);

