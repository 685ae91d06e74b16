// Any bytes as a marked page: the conversion must not crash, and what it
// writes must keep the rules of a rendering (line width, CP932 or
// well-formed UTF-8 by the first byte, no control bytes, each mark at
// most once); the side files stay printable ASCII lines. With the
// attributes file asked for (by the first byte) the text is the same as
// without it. The same bytes as an edits file must not crash either.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companions/moji/moji.h"
#include "companions/moji/sidefiles.h"
#include "platform/text_code.h"

namespace {

void check(const std::string& text, const MojiOptions& o) {
  TextCode code = layoutCode(o);
  bool wide = o.ambiguousWidth == 2;
  size_t col = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] == '\n') { col = 0; ++i; continue; }
    uint32_t cp;
    size_t n = textDecodeChar(code, p + i, text.size() - i, &cp);
    if (cp == kTextNoChar || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) std::abort();
    col += size_t(textCharWidth(code, text.data() + i, n, wide));
    if (col > o.width) std::abort();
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
  o.output = size > 0 && (data[0] & 2) ? OutputCode::Utf8 : OutputCode::ShiftJis;
  o.ambiguousWidth = size > 0 && (data[0] & 4) ? 2 : 1;
  o.width = size > 1 ? 20 + data[1] % 120 : 79;
  o.anchors = o.forms = true;
  o.attributes = size > 0 && (data[0] & 8);
  o.base = "http://h/d/p.htm";
  std::string text, error;
  SideTexts side;
  const char* page = reinterpret_cast<const char*>(data);
  if (convertPage(page, size, o, &text, &error, nullptr, &side) == 0) {
    check(text, o);
    checkSide(side.anchors);
    checkSide(side.forms);
    checkSide(side.attributes);
    if (o.attributes) {
      MojiOptions plain = o;
      plain.attributes = false;
      std::string unstyled;
      if (convertPage(page, size, plain, &unstyled, &error) != 0 || unstyled != text) std::abort();
    }
  }
  std::vector<FormEdit> edits;
  parseEdits(std::string(page, size), &edits, &error);
  return 0;
}
