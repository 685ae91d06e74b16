// Reading the fragment list and the anchors file.
#include "tabiro/core/fragments.h"

#include <cstdlib>
#include <cstring>

#include "common/url_forms.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/core/document_record.h"

namespace {

// An empty path gives null just as a failed open does, so callers need one test for both.
TextStream* openList(const char* path) { return path[0] ? textOpen(path, "r") : nullptr; }

}  // namespace

char* linkFragment(const Document* doc, long n) {
  if (doc == nullptr || doc->kind != kHtmlDocument || n < 0) return nullptr;
  TextStream* in = openList(doc->fragmentListPath);
  if (in == nullptr) return nullptr;
  char* found = nullptr;
  size_t length = 0;
  // Lines are counted from 0, so n = 2 reads three lines and keeps the third. An empty line still
  // takes its number and leaves the result null, as does a list that ends before line n.
  for (long i = 0; i <= n; ++i) {
    char* line = textReadLine(in, &length);
    if (line == nullptr) break;
    if (i == n && length > 0) found = hostStrndup(line, length);
    free(line);
  }
  textClose(in);
  return found;
}

long anchorRow(const Document* doc, const char* fragment) {
  if (doc == nullptr || doc->kind != kHtmlDocument || fragment == nullptr) return -1;
  TextStream* in = openList(doc->anchorsPath);
  if (in == nullptr) return -1;
  long row = -1;
  size_t fragmentLength = strlen(fragment), length = 0;
  // "ROW NAME": the first anchor of that name wins, as in every browser.
  while (char* line = textReadLine(in, &length)) {
    // A line without a blank is passed over.
    char* name = static_cast<char*>(memchr(line, ' ', length));
    if (name != nullptr) {
      ++name;
      size_t nameLength = length - size_t(name - line);
      // For "12 top" the name starts at offset 3 and is 6 - 3 = 3 bytes long; strtol stops at the
      // blank and gives 12.
      if (sameDecoded(name, nameLength, fragment, fragmentLength)) row = strtol(line, nullptr, 10);
    }
    free(line);
    if (row >= 0) break;
  }
  textClose(in);
  return row;
}
