/*
 * Covers the path from a binding line to the command a key press gives. addBindingLine parses
 * prefixes, key name and command name and appends to a shared table; commandForKey takes the first
 * entry whose key and modifiers both match. A FreshBindings object keeps one test's bindings out
 * of the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tests/tabiro/fresh_state.h"

namespace {

class CommandsTest : public ::testing::Test {
 protected:
  FreshBindings state_;
};

TEST_F(CommandsTest, CommandNames) {
  const char* names[] = {"Back", "BackFast", "Forth", "ForthFast", "Top", "Bottom", "SaveSrc",
                         "SaveText", "Shell", "GoPreviousPage", "GoNextPage", "AddBookmark",
                         "ShowBookmark", "GoHome", "Jump", "Reload", "ReloadWithoutProxyCache",
                         "Help", "Quit", "CloseScreen", "RotateScreen", "ExecExternalViewer"};
  // Ids count up from 0 in the order of the names, so a name put in the middle would shift all
  // later ids. "Jamp" is a second spelling of "Jump".
  int16_t id = 0;
  for (const char* name : names) EXPECT_EQ(commandIdForName(name), id++) << name;
  EXPECT_EQ(commandIdForName("Jamp"), kCmdJump);
  // Names are compared whole, with case and trailing blanks counting, so the caller has to cut the
  // word out first.
  for (const char* bad : {"jump", "", "Quit ", "Back\t", "Topx"})
    EXPECT_EQ(commandIdForName(bad), kCmdNone) << bad;
}

// Key and modifiers are written in hexadecimal, the command in decimal: "2A/10/19" is key 0x2A
// with CTRL and command 19.
struct LineCase {
  const char* line;
  int rc;
  const char* bound;  // "key/mods/command" when rc is 0
};

TEST_F(CommandsTest, BindingLines) {
  // The key name runs from "[" to the next blank, less its last character. So "[]]" names the key
  // "]", and "[Q]]" fails as "Q]". Prefixes are combined as bits: "^" 0x10, "\" 0x01 and "@" 0x08
  // give 0x19, and a repeated "^" changes nothing.
  const LineCase cases[] = {
      {"[X] CloseScreen", 0, "2A/00/19"},
      {"^[X] CloseScreen", 0, "2A/10/19"},
      {"\\[R] ReloadWithoutProxyCache", 0, "13/01/16"},
      {"@[Q] Quit", 0, "10/08/18"},
      {"^\\@^[Q] Quit", 0, "10/19/18"},  // any order, repeats
      {" \t [Q] Quit extra words", 0, "10/00/18"},
      {"[Q]\tQuit", 0, "10/00/18"},
      {"[Q] \t Jamp", 0, "10/00/14"},
      {"[[] Top", 0, "1B/00/04"},
      {"[]] Top", 0, "28/00/04"},
      {"[^] Top", 0, "0C/00/04"},
      {"[\\] Top", 0, "0D/00/04"},
      {"[SEMICOLON] Top", 0, "26/00/04"},
      {"[<--] Back", 0, "3B/00/00"},
      {"[Qx Top", 0, "10/00/04"},  // the closing character is not tested
      {"[Q]", -1, ""},                // no blank after the key name
      {"[Q] ", -1, ""},               // no command
      {"Q] Quit", -1, ""},            // no "["
      {"", -1, ""},
      {"^ [Q] Quit", -1, ""},         // something between prefix and "["
      {"[ Quit", -1, ""},             // the blank right after "["
      {"[] Top", -1, ""},             // empty key name
      {"[q] Quit", -1, ""},
      {"[Q] quit", -1, ""},
      {"[Q]] Quit", -1, ""},          // key name "Q]"
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A new table for each row, so that entry 0 is the binding of this very line.
    FreshBindings fresh;
    EXPECT_EQ(addBindingLine(c.line), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(bindingCount(), 0);
      continue;
    }
    ASSERT_EQ(bindingCount(), 1);
    const KeyBinding& b = bindingTable()[0];
    char got[16];
    snprintf(got, sizeof got, "%02X/%02X/%02d", b.key, b.modifiers, b.command);
    EXPECT_STREQ(got, c.bound);
  }
}

// Only bits 0x01, 0x08 and 0x10 take part. 0x21 is reduced to 0x01 and finds Help, while 0x11
// keeps both bits and equals no binding.
TEST_F(CommandsTest, ModifiersMustMatchExactly) {
  addBindingLine("[Q] Quit");
  addBindingLine("\\[Q] Help");
  addBindingLine("^[Q] Top");
  struct { uint16_t shift; int16_t command; } cases[] = {
      {0x00, kCmdQuit},
      {0x01, kCmdHelp},
      {0x10, kCmdTop},
      {0x11, kCmdNone},  // SHIFT+CTRL is neither
      {0x08, kCmdNone},
      {0x02 | 0x04 | 0x20 | 0x40 | 0x80 | 0xFF00, kCmdQuit},  // lock states never matter
      {0x01 | 0x20, kCmdHelp},
  };
  for (const auto& c : cases) EXPECT_EQ(commandForKey(0x10, c.shift), c.command) << c.shift;
  EXPECT_EQ(commandForKey(0x11, 0), kCmdNone);
}

TEST_F(CommandsTest, EmptyTableGivesNothing) {
  for (int key = 0; key < 0x80; ++key) EXPECT_EQ(commandForKey(uint8_t(key), 0), kCmdNone);
}

TEST_F(CommandsTest, FirstBindingWinsAndTheTableHoldsItsBound) {
  addBindingLine("[Q] Quit");
  addBindingLine("[Q] Help");
  EXPECT_EQ(commandForKey(0x10, 0), kCmdQuit);
  EXPECT_EQ(bindingCount(), 2);
  // Two entries are in already, so this fills the table exactly. Key 0x50 differs from the W bound
  // next, whose look-up then shows that it was dropped.
  for (int i = 2; i < kMaxBindings; ++i) addBinding(0x50, 0, kCmdTop);
  EXPECT_EQ(addBindingLine("[W] Bottom"), 0);  // success, though dropped
  EXPECT_EQ(bindingCount(), kMaxBindings);
  EXPECT_EQ(commandForKey(0x11, 0), kCmdNone);
}

}  // namespace
