// Retrieval: a HistoryItem becomes a Document, by the cache program, the
// fetch program (http, https when allowed, ftp through a proxy), a copy of
// a local file or a saved response. Every failure is a message document.
#pragma once

struct Document;
struct HistoryItem;

// What the fetch program said it fetched without (a cookie jar it could
// not use): every fetch says it again, the user is told once a run. The
// browser record holds the one in use.
struct FetchNotes {
  char text[256];  // the note waiting for a page to stand on, "" for none
  bool said;
};
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
FetchNotes* useFetchNotes(FetchNotes* part);
FetchNotes& currentFetchNotes();
// The note once, when one waits and none was shown before; null else.
const char* takeFetchNotice();

// Never null: a message document on any failure, fetchStoppedDocument
// when the user stopped the fetch.
Document* retrieveItem(const HistoryItem* item, unsigned flags);
// Whether retrieval reads URLs of this one's scheme (http, file, ngres;
// https and ftp as the settings allow). mailto:, javascript: and the
// like are never fetched.
bool retrievesScheme(const char* url);

// The steps of retrieveItem. Each returns a document (possibly a message
// document) or, for lookUpCache, null when the cache has nothing.
Document* fetchByProgram(const HistoryItem* item, unsigned flags);
Document* readLocalFile(const char* url);
Document* readSavedResponse(const char* url);
Document* lookUpCache(const char* url);
void storeInCache(const Document* doc);

