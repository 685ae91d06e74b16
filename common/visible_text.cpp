// Visible text: control bytes spelled %XX, and the one-line value test.
#include "common/visible_text.h"

#include <cstdint>
#include <cstring>

#include "common/bytes.h"
#include "platform/cp932.h"
#include "platform/memory.h"

namespace {

constexpr size_t kEscapeLength = 3;  // %XX
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kTextEnd = 0x1A;  // end of a DOS text-mode file

// A lead byte before anything else is a byte of its own, so a control
// byte after it is still seen.
bool isTrail(uint8_t c) { return c >= 0x40 && c != kDelete && c <= 0xFC; }

// The bytes text[at] takes shown: 3 for a control byte, 2 for a whole
// double-byte character, else 1.
size_t shownLength(const char* text, size_t at) {
  auto c = uint8_t(text[at]);
  if (isControlByte(c)) return kEscapeLength;
  return cp932IsLead(c) && isTrail(uint8_t(text[at + 1])) ? 2 : 1;
}

size_t visibleLength(const char* text) {
  size_t n = 0;
  for (size_t i = 0; text[i];) {
    size_t shown = shownLength(text, i);
    n += shown;
    i += shown == kEscapeLength ? 1 : shown;
  }
  return n;
}

}  // namespace

bool isControlByte(unsigned char c) { return c < 0x20 || c == kDelete; }

size_t visibleText(const char* text, char* out, size_t size) {
  if (size == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; text && text[i];) {
    size_t shown = shownLength(text, i);
    if (n + shown >= size) break;
    if (shown == kEscapeLength) {
      n += percentEscape(uint8_t(text[i++]), out + n);
    } else {
      memcpy(out + n, text + i, shown);
      n += shown;
      i += shown;
    }
  }
  out[n] = '\0';
  return n;
}

char* visibleTextCopy(const char* text) {
  if (text == nullptr) return nullptr;
  size_t size = visibleLength(text) + 1;
  auto* out = static_cast<char*>(hostAlloc(size));
  if (out != nullptr) visibleText(text, out, size);
  return out;
}

bool isOneLineValue(const char* value) {
  if (value == nullptr) return true;
  for (const char* p = value; *p; ++p)
    if (*p == '\r' || *p == '\n' || uint8_t(*p) == kTextEnd) return false;
  return true;
}
