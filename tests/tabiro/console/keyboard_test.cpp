/*
 * Checks how key presses become KeyEvents on the machine families, using a scripted machine whose
 * keys are queued before they are read. Family 0x01 is the PC-98, 0x00 the PC-88VA, and 0x0F
 * stands for one without a keyboard. readKeyEvent answers at once, while waitKeyEvent goes on
 * until a key comes or the keyboard is lost. A last test, skipped unless asked for, echoes real
 * keys in a terminal.
 */
#include "tabiro/console/keyboard.h"

#include <gtest/gtest.h>

#include "platform/machine_calls.h"
#include "support/scripted_machine.h"

namespace {

// Shifted codes are folded onto the plain key numbers by a different distance in each range: 0x82
// less 0x20 and 0x92 less 0x30 both give 0x62, 0xA6 less 0x70 gives 0x36, and 0xB4 less 0x80 gives
// 0x34. The cases include the ends of the ranges and the codes next to them.
TEST(NormaliseScanCode, RangesAndCodesOutsideThem) {
  struct Case {
    uint8_t code, key;
  } cases[] = {
      {0x00, 0x00}, {0x7F, 0x7F}, {0xA6, 0x36}, {0xB4, 0x34}, {0x94, 0x64}, {0xD3, 0x53},
      {0xA1, 0x31}, {0xAE, 0x3E}, {0xB1, 0x31}, {0xB5, 0x35}, {0xC2, 0x52}, {0xC6, 0x56},
      {0xD2, 0x52}, {0xD6, 0x56}, {0x82, 0x62}, {0x8B, 0x6B}, {0x92, 0x62}, {0x9B, 0x6B},
      // no range holds these: left as they are
      {0x80, 0x80}, {0x81, 0x81}, {0x8C, 0x8C}, {0xA0, 0xA0}, {0xAF, 0xAF}, {0xB6, 0xB6},
      {0xC7, 0xC7}, {0xD7, 0xD7}, {0xFF, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(normaliseScanCode(c.code), c.key) << std::hex << int(c.code);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override { stopScriptedMachine(); }
};

TEST_F(KeyboardTest, Pc98KeysAreNormalisedWithTheirShiftState) {
  startScriptedMachine(0x01);
  scriptKey(0xA6, 0, 0x01);   // SHIFT+ROLLUP
  scriptKey(0x08, '8', 0);    // a digit gives its character
  KeyEvent e = {};
  ASSERT_TRUE(readKeyEvent(&e));
  // The plus turns a byte into an int, so a failure prints a number and not a character.
  EXPECT_EQ(+e.kind, 1);
  EXPECT_EQ(+e.key, 0x36);
  EXPECT_EQ(+e.ch, 0);
  EXPECT_EQ(+e.shift, 0x01);
  ASSERT_TRUE(readKeyEvent(&e));
  EXPECT_EQ(+e.key, 0x08);
  EXPECT_EQ(+e.ch, '8');
  EXPECT_EQ(+e.shift, 0);
  // Cleared to show that kind is set even when there is no key to report.
  e.kind = 0;
  EXPECT_FALSE(readKeyEvent(&e));
  EXPECT_EQ(+e.kind, 1);  // set before anything else
}

TEST_F(KeyboardTest, Pc88vaGivesTheCharacterWordAndMovesTheStatusBits) {
  startScriptedMachine(0x00);
  // On this family both bytes arrive in one event; the PC-98 sends them as two keys.
  scriptKey(0xFF, 0x82A0, 0);      // a Shift_JIS pair in one word
  scriptKey(0x94, 0, 0x10);        // CTRL+F3
  scriptKey(0x1D, 'a', 0x08);      // GRPH+A
  // 0x19 is SHIFT 0x01, GRPH 0x08 and CTRL 0x10 together. The checks mask the state, as only these
  // bits are compared.
  scriptKey(0x1D, 'A', 0x19);
  KeyEvent e;
  ASSERT_TRUE(readKeyEvent(&e));
  EXPECT_EQ(+e.ch, 0x82A0);
  EXPECT_EQ(+e.key, 0xFF);
  ASSERT_TRUE(readKeyEvent(&e));
  EXPECT_EQ(+e.key, 0x64);
  EXPECT_EQ(e.shift & kModifierMask, kCtrlBit);
  ASSERT_TRUE(readKeyEvent(&e));
  EXPECT_EQ(e.shift & kModifierMask, kGrphBit);
  ASSERT_TRUE(readKeyEvent(&e));
  EXPECT_EQ(e.shift & kModifierMask, 0x19);
  EXPECT_FALSE(readKeyEvent(&e));
}

TEST_F(KeyboardTest, Pc88vaSensesThenReadsThenAsksTheStatus) {
  startScriptedMachine(0x00);
  scriptKey(0x1D, 'a', 0);
  KeyEvent e;
  ASSERT_TRUE(readKeyEvent(&e));
  const auto& log = interruptLog();
  // One key costs exactly three calls, in this order.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].in.ah(), kVa88SenseKey);
  EXPECT_EQ(log[1].in.ah(), kVa88ReadKey);
  EXPECT_EQ(log[2].in.ah(), kVa88ReadShift);
}

TEST_F(KeyboardTest, OtherFamiliesHaveNoKeyboard) {
  startScriptedMachine(0x0F);
  scriptKey(0x1C, 0x0D, 0);
  KeyEvent e;
  EXPECT_FALSE(readKeyEvent(&e));
  EXPECT_EQ(+e.kind, 1);
  EXPECT_TRUE(interruptLog().empty());
  // The queued key is still there, so the refusal did not swallow it.
  EXPECT_EQ(scriptKeysLeft(), 1u);
}

// The one loop that waits for a key: it gives the queued keys, then ends
// when the keyboard is lost instead of polling for ever.
TEST_F(KeyboardTest, WaitingGivesTheKeysThenEndsWhenTheKeyboardIsLost) {
  for (uint8_t family : {uint8_t(0x00), uint8_t(0x01)}) {
    SCOPED_TRACE(int(family));
    startScriptedMachine(family);
    scriptKey(0x1D, 'a', 0);
    scriptKey(0x1C, 0x0D, 0);
    // The loss is queued behind the two keys, so both must be delivered before the wait gives up.
    scriptTerminalLoss();
    KeyEvent e = {};
    ASSERT_TRUE(waitKeyEvent(&e));
    EXPECT_EQ(+e.ch, 'a');
    ASSERT_TRUE(waitKeyEvent(&e));
    EXPECT_EQ(+e.key, 0x1C);
    EXPECT_FALSE(waitKeyEvent(&e));
    EXPECT_FALSE(waitKeyEvent(&e));  // and stays lost
    stopScriptedMachine();
  }
}

TEST_F(KeyboardTest, WaitingOnAFamilyWithoutKeyboardEndsAtOnce) {
  startScriptedMachine(0x0F);
  scriptKey(0x1C, 0x0D, 0);
  KeyEvent e;
  // The wait has to see that no key can ever come here, or it would not return.
  EXPECT_FALSE(waitKeyEvent(&e));
  EXPECT_EQ(scriptKeysLeft(), 1u);
}

}  // namespace

// The terminal end-to-end test runs this inside tmux (TABIRO_KEY_ECHO=1)
// until the browser's own loop can be driven there: every key is shown as
// the event readKeyEvent gives; "e" edits a line; "q" ends.
#include <unistd.h>

#include <cstdio>

#include "platform/console_filter.h"
#include "platform/terminal.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"

namespace {

void showEvent(int count, const KeyEvent& e) {
  char line[80];
  snprintf(line, sizeof line, "n=%d key=%02X shift=%02X ch=%04X", count, e.key,
           e.shift & kModifierMask, e.ch);
  // Each event overwrites row 3, and the erase removes what a longer line left there.
  setCursor(0, 3);
  putString(line);
  eraseToEndOfLine();
}

void editOnce() {
  char buffer[80] = "";
  KeyEvent final = {};
  setCursor(0, 5);
  putString("URL>");
  // The field starts where the prompt left the cursor, at column 4. The capacity of 79 counts the
  // terminator, so at most 78 bytes come back, and these fit the 120-byte line below.
  editLineHere(buffer, 79, &final);
  char line[120];
  snprintf(line, sizeof line, "edit=[%s] shift=%02X", buffer, final.shift & kModifierMask);
  setCursor(0, 6);
  putString(line);
  eraseToEndOfLine();
}

TEST(KeyEcho, RunsInsideTmuxWhenAsked) {
  if (!getenv("TABIRO_KEY_ECHO")) GTEST_SKIP() << "only for the terminal end-to-end test";
  installConsoleFilter();
  ASSERT_EQ(terminalOpen(), 0);
  setMachineType(0x01);
  clearScreen();
  char head[64];
  snprintf(head, sizeof head, "pid=%d ready", int(getpid()));
  putString(head);
  setCursor(0, 1);
  // Both rows are ten cells of Shift_JIS text before the bar, so the two bars line up only if each
  // double-byte character takes two cells.
  putString("\x84\xa1\x84\x9f\x84\xa2\x82\xa0\x87\x40|");  // ┌─┐あ①|
  setCursor(0, 2);
  putString("\x84\xa0\x20\x20\x84\xa0\x8a\xbf\x8e\x9a|");  // │  │漢字|
  KeyEvent e;
  for (int count = 1;; ++count) {
    if (!waitKeyEvent(&e)) break;
    // The event is shown before it is tested, so the closing "q" appears as well. With a modifier
    // held, Q and E are only shown.
    showEvent(count, e);
    if (e.key == 0x10 && !(e.shift & kModifierMask)) break;
    if (e.key == 0x12 && !(e.shift & kModifierMask)) editOnce();
  }
  terminalClose();
}

}  // namespace
