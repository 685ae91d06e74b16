// Viewer command expansion.
#include "tabiro/viewer/command_line.h"

#include <cstring>

#include "common/shell_word.h"
#include "platform/bounded.h"
#include "tabiro/viewer/page.h"

namespace {

// Appends count bytes of text; out never holds more than size - 1.
void append(char* out, size_t size, const char* text, size_t count) {
  char piece[4];
  boundedCopy(piece, count + 1 < sizeof piece ? count + 1 : sizeof piece, text);
  boundedAppend(out, size, piece);
}

void appendText(char* out, size_t size, const char* text) {
  if (text != nullptr) boundedAppend(out, size, text);
}

// One "%" sequence; the character after the "%" is code. False when its
// word does not fit.
bool expandSequence(const Page& page, char code, char* out, size_t size) {
  switch (code) {
    case '%': appendText(out, size, "%"); return true;
    case 'F': return appendShellWord(page.contentPath, out, size);
    case 'T': return appendShellWord(page.textFormPath, out, size);
    case 'U': return appendShellWord(page.url, out, size);
    default: return true;  // unknown: both characters dropped
  }
}

}  // namespace

char* expandCommand(const Page& page, const char* templ, char* out, size_t size) {
  if (size == 0) return out;
  out[0] = '\0';
  if (templ == nullptr) return out;
  for (const char* p = templ; *p != '\0'; ++p) {
    if (*p != '%') {
      append(out, size, p, 1);
      continue;
    }
    if (p[1] == '\0') break;  // a trailing "%" is dropped
    if (!expandSequence(page, *++p, out, size)) {
      out[0] = '\0';
      break;
    }
  }
  return out;
}
