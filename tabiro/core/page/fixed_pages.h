// The pages beside the program (home, help, bookmarks) and the nine
// fixed message documents retrieval reports with.
#pragma once

#include "tabiro/core/base/document_record.h"

// Message numbers.
enum MessageNumber {
  kMessageEmpty = 0,
  kMessageNoMemory = 1,
  kMessageFileNotFound = 2,
  kMessageNameTooLong = 3,
  kMessageUnsupportedProtocol = 4,
  kMessageFetchFailed = 5,
  kMessageSomeError = 6,
  kMessageNoWorkFile = 7,
  kMessageDiskFull = 8,  // the work directory's disk had no room for the page
};
constexpr int kMessageCount = 9;

extern const char kMessageUrl[];    // "tabiro://message/"

// "file://" + the absolute host path of the file beside the program, in
// a buffer of the page's own, filled anew on every call. The home page is
// WWW_HOME, else setting 316, else MYHOME.HTM beside the program.
const char* homeUrl();
const char* helpUrl();
const char* bookmarkUrl();
// The user's bookmark page, made on first use; the shipped one when it
// cannot be used, with the reason in *why.
struct DataProblem;
const char* bookmarkUrl(DataProblem* why);

// The fixed message documents of one browser record, made on first use.
struct MessageDocuments {
  Document docs[kMessageCount];
  Document stopped;  // fetchStoppedDocument
  bool made;
};
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
MessageDocuments* useMessageDocuments(MessageDocuments* part);
MessageDocuments& currentMessageDocuments();

// A message document of its own for a fetch the fetch program could not
// make: the text of its exit status (message 5 for a status without one),
// the URL, and the program's reason line (Shift_JIS; null or "" for none).
// Freed by releaseDocument; message 5 itself when memory runs out.
Document* fetchFailureDocument(int status, const char* url, const char* reason);

// What retrieval answers for a fetch the user stopped (CTRL+C): a fixed
// message document, which a load shows only where no page can stay on
// display.
Document* fetchStoppedDocument();
bool isFetchStopped(const Document* doc);

// The fixed message document n (0 to 8), null otherwise. Never freed: it
// lives as long as the browser record.
Document* messageDocument(int n);
