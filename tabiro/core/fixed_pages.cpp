// The home, help and bookmark pages beside the program and the fixed
// message documents.
#include "tabiro/core/fixed_pages.h"

#include "platform/limits.h"
#include "platform/paths.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/document_record.h"
#include "tabiro/core/file_names.h"

const char kMessageUrl[] = "tabiro://message/";
const char kMessageTitle[] = "TABIRO \x83\x81\x83" "b\x83Z\x81[\x83W";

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

const char* bookmarkUrl() {
  static char url[kPageUrlField];
  pageUrl("BOOKMARK.HTM", url);
  return url;
}

namespace {

const char* const kMessageTexts[kMessageCount] = {
    "",
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
    "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B",
    "\x82\xBB\x82\xCC\x83v\x83\x8D\x83g\x83R\x83\x8B\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5"
    "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B",
    "NETGRAB\x82\xAA\x83G\x83\x89\x81[\x82\xC5\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\x83" "f\x81[\x83^\x82\xCD\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5"
    "\x82\xB5\x82\xBD\x81" "B",
    "\x89\xBD\x82\xE7\x82\xA9\x82\xCC\x83G\x83\x89\x81[\x82\xC5\x82\xB7\x81" "B",
    "\x8D\xEC\x8B\xC6\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x83" "A\x83N\x83Z\x83X\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B",
};

char messageUrlText[] = "tabiro://message/";

void makeMessageDocuments(Document* docs) {
  for (int n = 0; n < kMessageCount; ++n) {
    docs[n] = Document{};
    docs[n].kind = kMessageDocument;
    docs[n].url = messageUrlText;
    docs[n].messageText = kMessageTexts[n];
  }
}

}  // namespace

Document* messageDocument(int n) {
  static Document docs[kMessageCount];
  static bool made = false;
  if (n < 0 || n >= kMessageCount) return nullptr;
  if (!made) {
    makeMessageDocuments(docs);
    made = true;
  }
  // Looked up on every use: the record outlives any one media type table
  // (tests build several in one run).
  docs[n].mediaType = mediaTypeFor("tabiro/message");
  return &docs[n];
}
