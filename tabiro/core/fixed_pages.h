// The pages beside the program (home, help, bookmarks), the bookmark
// appender and the eight fixed message documents retrieval reports with.
#pragma once

struct Document;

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
};
constexpr int kMessageCount = 8;

extern const char kMessageUrl[];    // "tabiro://message/"
extern const char kMessageTitle[];  // title of every message document

// "file://" + the absolute host path of the file beside the program, in
// a buffer of the page's own, filled anew on every call.
const char* homeUrl();
const char* helpUrl();
const char* bookmarkUrl();

// Appends the document's URL and title to the bookmark file; silently
// nothing when the file cannot be opened.
void addBookmark(Document* doc);
// The same for the bookmark file at path.
void appendBookmark(const char* path, Document* doc);

// The fixed message document n (0 to 7), null otherwise. Never freed.
Document* messageDocument(int n);
