#include "common/visible_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/memory.h"

namespace {

// A link that pretends to go elsewhere with cursor moves shows every byte.
TEST(VisibleText, ControlBytesShowAsEscapes) {
  struct { const char* text; const char* shown; } cases[] = {
      {"http://127.0.0.1/ok\x1b[18Dbank.example/login\x1b[K",
       "http://127.0.0.1/ok%1B[18Dbank.example/login%1B[K"},
      {"a\rb\nc\td\x7F" "e\x01", "a%0Db%0Ac%09d%7Fe%01"},
      {"http://h/%1B stays", "http://h/%1B stays"},
      {"\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B"},  // Shift_JIS passes whole
      {"\x93\x1B[K", "\x93%1B[K"},                // a lead byte cannot hide an ESC
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[128];
    visibleText(c.text, out, sizeof out);
    EXPECT_EQ(std::string(out), c.shown) << c.text;
    char* copy = visibleTextCopy(c.text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), c.shown);
    hostFree(copy);
  }
}

// A bounded field keeps whole escapes and whole characters only.
TEST(VisibleText, CutNeverSplitsAnEscapeOrACharacter) {
  struct { const char* text; size_t size; const char* shown; } cases[] = {
      {"ab\x1b" "c", 5, "ab"},      // %1B needs 3 more
      {"ab\x1b" "c", 6, "ab%1B"},
      {"a\x93\xFA", 3, "a"},        // half of a double-byte character
      {"abc", 1, ""},
  };
  for (const auto& c : cases) {
    char out[16];
    EXPECT_EQ(visibleText(c.text, out, c.size), strlen(c.shown));
    EXPECT_EQ(std::string(out), c.shown) << c.text << " in " << c.size;
  }
}

TEST(VisibleText, OneLineValues) {
  struct { const char* value; bool ok; } cases[] = {
      {"http://h/x", true},
      {nullptr, true},
      {"http://h/x\nResponse-Entity-Body: /tmp/PWNED", false},
      {"http://h/x\rProxy: evil", false},
      {"/tmp/a\x1a" "b", false},
      {"tab\tand\x1b escape", true},  // one line still; shown values are escaped apart
  };
  for (const auto& c : cases) EXPECT_EQ(isOneLineValue(c.value), c.ok) << (c.value ? c.value : "null");
}

}  // namespace
