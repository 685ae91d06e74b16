// The home, help and bookmark pages beside the program and the fixed
// message documents.
#include "tabiro/core/fixed_pages.h"

#include "platform/limits.h"
#include "platform/paths.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/bookmarks.h"
#include "tabiro/core/document_record.h"
#include "tabiro/core/file_names.h"
#include "tabiro/texts.h"

const char kMessageUrl[] = "tabiro://message/";

namespace {

// "file:///" and a path field.
constexpr size_t kPageUrlField = sizeof "file:///" - 1 + kPathField;

void pageUrl(const char* name, char* out) {
  char path[kPathField];
  programDirPath(name, path);
  fileUrlFromPath(path, out, kPageUrlField, kHostFlavour);
}

}  // namespace

const char* homeUrl() {
  static char url[kPageUrlField];
  pageUrl("MYHOME.HTM", url);
  return url;
}

const char* helpUrl() {
  static char url[kPageUrlField];
  pageUrl("TBHELP.TXT", url);
  return url;
}

// The user's page, made on first use; the shipped one when it cannot be.
const char* bookmarkUrl() {
  static char url[sizeof "file://" + kHostPathField];
  char path[kHostPathField];
  int error = 0;
  if (prepareUserBookmarks(path, sizeof path, &error) == 0 &&
      fileUrlFromPath(path, url, sizeof url, kHostFlavour) == 0)
    return url;
  pageUrl("BOOKMARK.HTM", url);
  return url;
}

namespace {

// The URL every message document shows; Document::url is not const, but
// nothing writes through it.
char messageUrlText[] = "tabiro://message/";

void makeMessageDocuments(Document* docs) {
  for (int n = 0; n < kMessageCount; ++n) {
    docs[n] = Document{};
    docs[n].kind = kMessageDocument;
    docs[n].url = messageUrlText;
    docs[n].messageText = messageDocumentText(n);
  }
}

}  // namespace

Document* messageDocument(int n) {
  if (n < 0 || n >= kMessageCount) return nullptr;
  MessageDocuments& m = currentMessageDocuments();
  if (!m.made) {
    makeMessageDocuments(m.docs);
    m.made = true;
  }
  // Looked up on every use, as the entry may be renamed or gone.
  m.docs[n].mediaType = mediaTypeFor("tabiro/message");
  return &m.docs[n];
}
