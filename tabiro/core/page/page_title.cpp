// The title line among the first lines of the text rendering, in either
// form a converter gives it.
#include "tabiro/core/page/page_title.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/limits.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/content.h"

namespace {

constexpr int kTitleLines = 3;  // a converter puts its title on one of its first three lines

// The bytes of line that make its first kTextColumns columns.
size_t titleLineCut(const char* line) {
  const TextCode code = hostTextCode();
  size_t bytes = textCutLength(code, line, size_t(textFieldBytes(code, kTextColumns) - 1));
  size_t columns = hostColumnsCut(line, kTextColumns);
  return columns < bytes ? columns : bytes;
}

// The two forms a converter may give its title line.
constexpr const char* kTitlePrefixes[] = {"TITLE : ", "Page Title: "};

// The title after a known prefix at the start of line, or null.
const char* titleIn(const char* line) {
  for (const char* prefix : kTitlePrefixes) {
    size_t length = strlen(prefix);
    if (strncmp(line, prefix, length) == 0) return line + length;
  }
  return nullptr;
}

// Looks through the first lines of the rendering; true with title filled.
bool findTitle(const char* path, char* title) {
  TextStream* in = (path && *path) ? textOpenOwnFile(path) : nullptr;
  if (in == nullptr) return false;
  bool found = false;
  for (int n = 0; n < kTitleLines && !found; ++n) {
    size_t length = 0;
    char* line = textReadLine(in, &length);
    if (line == nullptr) break;
    line[titleLineCut(line)] = '\0';
    if (const char* rest = titleIn(line)) {
      snprintf(title, kTitleField, "%s", rest);
      found = true;
    }
    free(line);
  }
  textClose(in);
  return found;
}

}  // namespace

const char* pageTitle(Document* doc) {
  static char title[kTitleField];  // the result buffer, valid until the next call
  return findTitle(textRendering(doc), title) ? title : doc->url;
}
