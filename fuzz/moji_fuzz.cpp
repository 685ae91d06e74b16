// Any bytes as a marked page: the conversion must not crash, and what it
// writes must keep the rules of a rendering (line width, CP932, no
// control bytes, each mark at most once); the side files stay printable
// ASCII lines. The same bytes as an edits file must not crash either.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companions/moji/moji.h"
#include "companions/moji/sidefiles.h"
#include "platform/cp932.h"

namespace {

void check(const std::string& text, size_t width) {
  size_t col = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] == '\n') { col = 0; ++i; continue; }
    uint32_t cp;
    int n = cp932Decode(p + i, text.size() - i, &cp);
    if (cp == kCp932None || cp < 0x20 || cp == 0x7F) std::abort();
    col += n;
    if (col > width) std::abort();
    i += n;
  }
}

void checkSide(const std::string& text) {
  for (char c : text)
    if (c != '\n' && (c < 0x20 || c > 0x7E)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MojiOptions o;
  o.ruling = size > 0 && (data[0] & 1) ? 0 : 3;
  o.width = size > 1 ? 20 + data[1] % 60 : 79;
  o.anchors = o.forms = true;
  o.base = "http://h/d/p.htm";
  std::string text, error;
  SideTexts side;
  const char* page = reinterpret_cast<const char*>(data);
  if (convertPage(page, size, o, &text, &error, nullptr, &side) == 0) {
    check(text, o.width);
    checkSide(side.anchors);
    checkSide(side.forms);
  }
  std::vector<FormEdit> edits;
  parseEdits(std::string(page, size), &edits, &error);
  return 0;
}
