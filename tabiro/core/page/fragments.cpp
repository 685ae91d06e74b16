// Reading the anchors file.
#include "tabiro/core/page/fragments.h"

#include <cstdlib>
#include <cstring>

#include "common/url_forms.h"
#include "platform/textstream.h"
#include "tabiro/core/base/document_record.h"

namespace {

// An empty path opens nothing, which anchorRow reports as -1, like a list that cannot be opened.
TextStream* openList(const char* path) { return path[0] ? textOpenOwnFile(path) : nullptr; }

}  // namespace

long anchorRow(const Document* doc, const char* fragment) {
  if (doc == nullptr || doc->kind != kHtmlDocument || fragment == nullptr) return -1;
  TextStream* in = openList(doc->anchorsPath);
  if (in == nullptr) return -1;
  long row = -1;
  size_t fragmentLength = strlen(fragment), length = 0;
  // "ROW NAME": the first anchor of that name wins, as in every browser.
  while (char* line = textReadLine(in, &length)) {
    // Only the first blank separates, so "12 a b" has the name "a b"; a line without one is
    // skipped.
    char* name = static_cast<char*>(memchr(line, ' ', length));
    if (name != nullptr) {
      ++name;
      size_t nameLength = length - size_t(name - line);
      // strtol stops at the blank: "12 intro" gives 12.
      if (sameDecoded(name, nameLength, fragment, fragmentLength)) row = strtol(line, nullptr, 10);
    }
    // Freed before the break, so the matching line is released too.
    free(line);
    if (row >= 0) break;
  }
  textClose(in);
  return row;
}
