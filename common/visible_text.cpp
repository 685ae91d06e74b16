// Visible text: control bytes spelled %XX, and the one-line value test.
#include "common/visible_text.h"

#include <cstdint>
#include <cstring>

#include "common/bytes.h"
#include "platform/memory.h"
#include "platform/text_code.h"

namespace {

constexpr size_t kEscapeLength = 3;  // %XX
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kTextEnd = 0x1A;  // end of a DOS text-mode file

// What the character at text[at] takes in the text and shown: a control
// byte one and kEscapeLength, any other character its bytes both ways. A
// lead byte before anything but its trail is a byte of its own, so a
// control byte after it is still seen.
struct Shown {
  size_t taken, shown;
};
Shown shownAt(const char* text, size_t at) {
  if (isControlByte(uint8_t(text[at]))) return {1, kEscapeLength};
  size_t n = textCharLength(hostTextCode(), text + at);
  return {n, n};
}

size_t visibleLength(const char* text) {
  size_t n = 0;
  for (size_t i = 0; text[i];) {
    Shown c = shownAt(text, i);
    n += c.shown;
    i += c.taken;
  }
  return n;
}

}  // namespace

bool isControlByte(unsigned char c) { return c < 0x20 || c == kDelete; }

size_t visibleText(const char* text, char* out, size_t size) {
  if (size == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; text && text[i];) {
    Shown c = shownAt(text, i);
    if (n + c.shown >= size) break;
    if (isControlByte(uint8_t(text[i]))) {
      n += percentEscape(uint8_t(text[i++]), out + n);
    } else {
      memcpy(out + n, text + i, c.taken);
      n += c.taken;
      i += c.taken;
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
