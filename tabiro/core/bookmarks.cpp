// Bookmarks: the document's URL and title as one HTML line.
#include "tabiro/core/bookmarks.h"

#include "platform/textstream.h"
#include "tabiro/core/document.h"
#include "tabiro/core/file_names.h"

void addBookmark(Document* doc) {
  char path[kPathField];
  programDirPath("BOOKMARK.HTM", path);
  appendBookmark(path, doc);
}

void appendBookmark(const char* path, Document* doc) {
  if (doc == nullptr) return;
  // The title may run the page preparation: take it before the file opens.
  const char* title = documentTitle(doc);
  TextStream* out = textOpen(path, "a");
  if (out == nullptr) return;
  textPrintf(out, "<A HREF=\"%s\">%s</A><BR>\n", doc->url, title);
  textClose(out);
}
