// Content-Disposition file names: parameters split on ';', names compared
// without regard to case; filename* wins over filename.
#include "common/disposition.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "common/bytes.h"
#include "common/strings.h"
#include "platform/utf8.h"

namespace {

const char* skipBlanksIn(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// The parameter's value at p (after the '='), unquoted or decoded, into
// out; p is left after it. False when it does not fit.
bool takeValue(const char** p, bool extended, char* out, size_t size) {
  const char* s = *p;
  size_t n = 0;
  // Only a plain value can be quoted; in the extended form a double quote is an ordinary byte.
  bool quoted = !extended && *s == '"';
  if (quoted) ++s;
  for (; *s; ++s) {
    if (quoted ? *s == '"' : (*s == ';' || isBlank(*s))) break;
    char c = *s;
    // A backslash in quotes makes the next byte literal, so an escaped quote does not end the
    // value. The test of s[1] keeps a final backslash from stepping onto the NUL.
    if (quoted && c == '\\' && s[1]) c = *++s;
    int escaped = extended ? percentEscapedByte(s) : -1;
    if (escaped >= 0) {
      c = char(escaped);
      // With the loop's own step this passes all three bytes of the escape.
      s += 2;
    }
    if (n + 1 >= size) return false;
    out[n++] = c;
  }
  if (quoted && *s == '"') ++s;
  out[n] = '\0';
  *p = s;
  return true;
}

// filename*: "charset'language'name"; the charset tells UTF-8 or not.
bool splitExtended(char* value, bool* utf8) {
  char* first = strchr(value, '\'');
  char* second = first ? strchr(first + 1, '\'') : nullptr;
  if (!second) return false;
  *first = '\0';
  *utf8 = strcasecmp(value, "UTF-8") == 0;
  // Source and target overlap in one buffer, hence memmove; the added 1 carries the NUL along.
  memmove(value, second + 1, strlen(second + 1) + 1);
  return true;
}

bool readsAsUtf8(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t n = strlen(text);
  bool beyondAscii = false;
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp;
    size_t take = utf8Decode(s + i, n - i, &cp);
    if (take == 0) return false;
    beyondAscii = true;
    i += take;
  }
  // Pure ASCII gives false too: only a decoded multi-byte character counts as a sign of UTF-8.
  return beyondAscii;
}

// The last segment after '/' or '\\'; false when nothing usable is left.
bool keepLastSegment(char* name) {
  char* start = name;
  for (char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  memmove(name, start, strlen(start) + 1);
  return name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

}  // namespace

int dispositionFileName(const char* value, char* out, size_t size, bool* utf8) {
  if (!value || size == 0) return -1;
  out[0] = '\0';
  bool found = false, foundExtended = false;
  char scratch[1024];
  for (const char* p = value; *p;) {
    p = skipBlanksIn(p);
    const char* name = p;
    while (*p && *p != '=' && *p != ';' && !isBlank(*p)) ++p;
    size_t nameLength = size_t(p - name);
    p = skipBlanksIn(p);
    // A part with no '=', such as a leading "attachment", is skipped through its ';'.
    if (*p != '=') {
      while (*p && *p != ';') ++p;
      if (*p == ';') ++p;
      continue;
    }
    p = skipBlanksIn(p + 1);
    bool extended = nameLength == 9 && strncasecmp(name, "filename*", 9) == 0;
    bool plain = nameLength == 8 && strncasecmp(name, "filename", 8) == 0;
    // Values of other parameters go through the same parser, which carries p past a ';' inside
    // quotes when the value fits scratch.
    bool fits = takeValue(&p, extended, scratch, sizeof scratch);
    while (*p && *p != ';') ++p;
    if (*p == ';') ++p;
    // Among names of one kind the last usable one wins, but a plain one never replaces an extended
    // one. As foundExtended is set only after every test has passed, a malformed filename* still
    // leaves a filename in use.
    if (!fits || (!extended && !plain) || (plain && foundExtended)) continue;
    bool isUtf8 = false;
    if (extended && !splitExtended(scratch, &isUtf8)) continue;
    if (plain) isUtf8 = readsAsUtf8(scratch);
    if (!keepLastSegment(scratch) || strlen(scratch) >= size) continue;
    strcpy(out, scratch);
    *utf8 = isUtf8;
    found = true;
    foundExtended = foundExtended || extended;
  }
  return found ? 0 : -1;
}
