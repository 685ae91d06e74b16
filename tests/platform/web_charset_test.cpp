/*
 * Checks conversion of UTF-8 text to a named character set, including characters the set lacks,
 * broken input and names that are refused.
 */
#include "platform/web_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"

namespace {

std::string encode(const char* charset, const std::string& utf8) {
  char* out = nullptr;
  size_t length = 0;
  if (hostEncodeFromUtf8(charset, utf8.data(), utf8.size(), &out, &length) != 0) return "<refused>";
  std::string result(out, length);
  // The output block is the caller's to free, once copied.
  hostFree(out);
  return result;
}

}  // namespace

// 26085 is 65E5h, the code point of 日. ISO-2022-JP switches sets by escape sequences, so it must
// return to ASCII before the "a".
TEST(WebCharset, EncodesInTheNamedSet) {
  struct Case {
    const char* charset;
    std::string utf8, expected;
  } cases[] = {
      {"UTF-8", "日本語 a", "日本語 a"},
      {"Shift_JIS", "日本", "\x93\xFA\x96\x7B"},
      {"shift_jis", "①", "\x87\x40"},  // a CP932 extension, as pages mean it
      {"EUC-JP", "日", "\xC6\xFC"},
      {"ISO-8859-1", "é日", "\xE9&#26085;"},  // what the set lacks is a reference
      {"Shift_JIS", std::string("a\xFF" "b"), "a?b"},
      {"ISO-2022-JP", "日a", "\x1B$BF|\x1B(Ba"},
      {"no-such-set", "a", "<refused>"},
      {"", "a", "<refused>"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.charset, c.utf8), c.expected) << c.charset;
}
