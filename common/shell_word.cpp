// Shell words: single quotes written, single quotes and backslashes read.
#include "common/shell_word.h"

#include <cstring>

// Quotes a word for a shell command line and reads one back; the writer measures first, so a
// refusal leaves out untouched.
bool appendShellWord(const char* text, char* out, size_t size) {
  if (text == nullptr) text = "";
  size_t used = strlen(out), need = 2;
  // A quote takes four bytes: a'b needs 2 + 1 + 4 + 1 = 8, plus the terminator.
  for (const char* p = text; *p; ++p) need += *p == '\'' ? 4 : 1;
  if (used + need >= size) return false;
  char* w = out + used;
  *w++ = '\'';
  for (const char* p = text; *p; ++p) {
    if (*p != '\'') {
      *w++ = *p;
      continue;
    }
    memcpy(w, "'\\''", 4);
    w += 4;
  }
  *w++ = '\'';
  *w = '\0';
  return true;
}

const char* takeShellWord(const char* p, char* word, size_t size, bool* whole) {
  size_t n = 0;
  bool fits = true, quoted = false;
  auto put = [&](char c) {
    if (n + 1 < size) word[n++] = c;
    else fits = false;
  };
  for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
    if (*p == '\'') {
      // A quote only toggles the state, so 'a'\''b' reads back as the one word a'b.
      quoted = !quoted;
    } else if (*p == '\\' && !quoted && p[1]) {
      put(*++p);
    } else {
      put(*p);
    }
  }
  if (size) word[n] = '\0';
  *whole = fits && !quoted && size;
  return p;
}
