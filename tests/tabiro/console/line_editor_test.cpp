#include "tabiro/console/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "tabiro/console/screen.h"

namespace {

const uint8_t kBs = 0x0E, kReturn = 0x1C, kDel = 0x39, kLeft = 0x3B, kRight = 0x3C, kClr = 0x3E;
const uint8_t kKeyA = 0x1D, kKeyX = 0x2A, kTReturn = 0x79;

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { startScriptedMachine(0x01, 25); }
  void TearDown() override {
    // A key left in the queue means the edit ended earlier than the test meant.
    EXPECT_EQ(scriptKeysLeft(), 0u);
    stopScriptedMachine();
  }
  // Runs one edit of the keys queued so far, ended by RETURN.
  std::string edit(int column, int row, const char* start, int capacity = 80) {
    // Comes after the keys the test has queued, so a test must queue its own keys before calling
    // edit.
    scriptKey(kReturn, 0x0D, 0);
    strcpy(buffer, start);
    editLine(column, row, buffer, capacity, &final);
    return buffer;
  }
  void cursor(int* column, int* row) { screenCursor(column, row); }
  char buffer[1024];
  KeyEvent final = {};
};

TEST_F(LineEditorTest, ShowsTheTextAndEndsOnReturn) {
  scriptText("ab");
  EXPECT_EQ(edit(4, 2, "http://"), "http://ab");
  EXPECT_EQ(screenRow(2), "    http://ab");
  EXPECT_EQ(+final.key, kReturn);
  EXPECT_EQ(+final.kind, 1);
}

TEST_F(LineEditorTest, ReturnWithShiftIsHandedBack) {
  scriptKey(kTReturn, 0x0D, 0x10);  // TRETURN ends too, with any modifier
  strcpy(buffer, "x");
  editLine(0, 0, buffer, 80, &final);
  EXPECT_EQ(+final.key, kTReturn);
  scriptKey(kReturn, 0x0D, 0x01);
  editLine(0, 0, buffer, 80, &final);
  EXPECT_EQ(final.shift & kModifierMask, 0x01);
  scriptKey(kReturn, 0x0D, 0);
  // The event pointer may be null.
  editLine(0, 0, buffer, 80, nullptr);  // no place for the event: fine
}

// The terminal went away mid-edit: the edit ends as ESC with nothing in the
// field, so no caller acts on a half-typed (or offered) line.
TEST_F(LineEditorTest, LostKeyboardEndsTheEditEmptyAsEscape) {
  scriptText("ab");
  scriptTerminalLoss();
  strcpy(buffer, "http://");
  editLine(0, 0, buffer, 80, &final);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(+final.key, 0x00);
  EXPECT_EQ(+final.ch, 0x1B);
}

TEST_F(LineEditorTest, CapacityLeavesRoomForTheTerminator) {
  // 79 keys against a capacity of 79: one byte is kept for the terminator, so the last "a" is
  // refused.
  for (int i = 0; i < 79; ++i) scriptText("a");
  EXPECT_EQ(edit(0, 0, "", 79).size(), 78u);
  scriptText("\x82\xa0");  // a pair that would make 79 bytes is refused whole
  EXPECT_EQ(edit(0, 0, std::string(77, 'b').c_str(), 79).size(), 77u);
}

TEST_F(LineEditorTest, WrapsAtColumn79) {
  // 4 + 75 puts the cursor at column 79, where a two-cell character does not fit. That cell stays
  // blank and the character moves to the start of row 4, leaving the cursor at column 2.
  for (int i = 0; i < 75; ++i) scriptText("a");
  scriptText("\x82\xa0");  // typed with the cursor at column 79
  edit(4, 3, "");
  EXPECT_EQ(screenCell(79, 3), " ");
  EXPECT_EQ(screenCell(0, 4), "あ");
  int column, row;
  cursor(&column, &row);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 4);

  // 4 + 76 fills the row up to column 79, and the cursor wraps to the start of row 7 at once.
  for (int i = 0; i < 76; ++i) scriptText("a");
  edit(4, 6, "");
  EXPECT_EQ(screenCell(79, 6), "a");
  cursor(&column, &row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 7);
}

TEST_F(LineEditorTest, HalfWidthKatakanaTakesOneColumn) {
  // A single byte above 0x7F that is a whole character, not the first half of a pair.
  scriptText("\xb1");  // ｱ
  edit(10, 0, "");
  int column, row;
  cursor(&column, &row);
  EXPECT_EQ(column, 11);
  EXPECT_EQ(screenCell(10, 0), "ｱ");
}

TEST_F(LineEditorTest, MovesAndDeletesOverDoubleByteCharacters) {
  // The keys are queued with character 0, so they must work by key number alone. For "BS removes a
  // pair", LEFT passes the z to column 3 and BS takes both bytes, leaving the cursor at column 1.
  struct Case {
    const char* name;
    const char* start;
    std::vector<uint8_t> keys;
    const char* text;
    int column;  // of the cursor afterwards
  } cases[] = {
      {"BS at the start", "ab", {kLeft, kLeft, kBs}, "ab", 0},
      {"DEL at the end", "ab", {kDel}, "ab", 2},
      {"LEFT over a pair", "a\x82\xa0", {kLeft}, "a\x82\xa0", 1},
      {"BS removes a pair", "a\x82\xa0z", {kLeft, kBs}, "az", 1},
      {"DEL removes a pair", "a\x82\xa0z", {kLeft, kLeft, kDel}, "az", 1},
      {"RIGHT over a pair", "\x82\xa0z", {kLeft, kLeft, kRight}, "\x82\xa0z", 2},
      {"RIGHT at the end", "ab", {kRight}, "ab", 2},
      {"BS in the middle", "abc", {kLeft, kBs}, "ac", 1},
  };
  for (const Case& c : cases) {
    // A new machine clears the screen and cursor the last case left.
    startScriptedMachine(0x01, 25);
    for (uint8_t k : c.keys) scriptKey(k, 0, 0);
    EXPECT_EQ(edit(0, 0, c.start), c.text) << c.name;
    int column, row;
    cursor(&column, &row);
    EXPECT_EQ(column, c.column) << c.name;
  }
}

TEST_F(LineEditorTest, DeletedColumnsAreBlanked) {
  scriptKey(kLeft, 0, 0);
  scriptKey(kLeft, 0, 0);
  scriptKey(kDel, 0x7F, 0);
  // The text shrinks from four columns to two. Without blanking, the old z would stay in column 3.
  edit(0, 0, "a\x82\xa0z");
  EXPECT_EQ(screenRow(0), "az");
}

TEST_F(LineEditorTest, CtrlAGoesToTheStartAndPlainAInserts) {
  // The same key twice: with CTRL it moves to the start, with SHIFT it inserts "A". The cursor
  // ends behind "Ax", at column 2.
  scriptKey(kKeyA, 0x01, 0x10);
  scriptKey(kKeyA, 'A', 0x01);
  scriptKey(kKeyX, 'x', 0);
  EXPECT_EQ(edit(0, 0, "bc"), "Axbc");
  EXPECT_EQ(screenRow(0), "Axbc");
  int column, row;
  cursor(&column, &row);
  EXPECT_EQ(column, 2);
}

// HOME and CTRL+A go to the start, HELP (the terminal's End) and CTRL+E to
// the end, as in the line editors of every shell; SHIFT+HOME, the
// console's CLR, clears.
TEST_F(LineEditorTest, HomeAndEndGoToEitherEnd) {
  const uint8_t kHelp = 0x3F, kKeyE = 0x12;
  struct Key {
    uint8_t key, shift;
  };
  const Key home{kClr, 0}, ctrlA{kKeyA, 0x10}, end{kHelp, 0}, ctrlE{kKeyE, 0x10}, left{kLeft, 0};
  struct {
    const char* what;
    std::vector<Key> keys;
    const char* text;
    int column;  // of the cursor after the typed "_"
  } cases[] = {
      {"HOME", {home}, "_bcd", 1},
      {"CTRL+A", {ctrlA}, "_bcd", 1},
      {"End after HOME", {home, end}, "bcd_", 4},
      {"CTRL+E after HOME", {home, ctrlE}, "bcd_", 4},
      {"End from the middle", {left, left, end}, "bcd_", 4},
      {"SHIFT+HOME clears", {{kClr, 0x01}}, "_", 1},
  };
  int line = 0;  // a row of the screen each
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Key& k : c.keys) scriptKey(k.key, 0, k.shift);
    scriptText("_");
    EXPECT_EQ(edit(0, ++line, "bcd"), c.text);
    EXPECT_EQ(screenRow(line), c.text);
    int column, row;
    cursor(&column, &row);
    EXPECT_EQ(column, c.column);
  }
}

TEST_F(LineEditorTest, ClearingBlanksBothRowsAndReturnsToTheStart) {
  for (uint8_t key : {kKeyX, kClr}) {
    startScriptedMachine(0x01, 25);
    setCursor(0, 6);
    putString("below");
    // CTRL+X arrives as character 0x18, SHIFT+CLR without a character.
    scriptKey(key, key == kKeyX ? 0x18 : 0, key == kKeyX ? 0x10 : 0x01);
    // From column 5, 75 characters fit on row 4 and the other 25 go to row 5, so both rows have to
    // be cleared.
    std::string start(100, 'q');
    EXPECT_EQ(edit(5, 4, start.c_str()), "");
    EXPECT_EQ(screenRow(4), "");
    EXPECT_EQ(screenRow(5), "");
    EXPECT_EQ(screenRow(6), "below");  // only the field's cells
    int column, row;
    cursor(&column, &row);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 4);
  }
}

TEST_F(LineEditorTest, ControlCharactersAreIgnored) {
  scriptKey(0x0F, 0x09, 0);  // TAB
  scriptKey(0x3A, 0, 0);     // UP: no character
  EXPECT_EQ(edit(0, 0, "ab"), "ab");
}

TEST_F(LineEditorTest, EscLeavesTheEditAndSaysSo) {
  scriptText("cd");
  scriptKey(0x00, 0x1B, 0);  // ESC
  strcpy(buffer, "ab");
  EXPECT_EQ(editLine(0, 0, buffer, 80, &final), kEditCancelled);
  EXPECT_EQ(+final.key, 0x00);
  scriptKey(kReturn, 0x0D, 0);
  // RETURN is told apart from ESC by the return value, even when no event is asked for.
  EXPECT_EQ(editLine(0, 1, buffer, 80, nullptr), kEditTaken);
}

TEST_F(LineEditorTest, Pc98PairArrivesAsTwoKeys) {
  // The literal is split because "\xbfa" would be read as one longer hex escape.
  scriptText("\x82\xa0\x8a\xbf" "a");  // あ漢a as lead, trail, lead, trail, a
  EXPECT_EQ(edit(0, 0, ""), "\x82\xa0\x8a\xbf" "a");
  EXPECT_EQ(screenRow(0), "あ漢a");
  // A lead byte without its trail never reaches the buffer.
  scriptKey(0xFF, 0x82, 0);
  EXPECT_EQ(edit(0, 0, "x"), "x");
  scriptKey(0xFF, 0x82, 0);
  // LEFT drops the waiting lead byte and still moves, so "b" lands before the "x".
  scriptKey(kLeft, 0, 0);
  scriptText("b");
  EXPECT_EQ(edit(0, 0, "x"), "bx");
}

TEST_F(LineEditorTest, Pc88vaPairIsOneKey) {
  // Replaces the machine from SetUp; scriptText then queues the pair as one key.
  startScriptedMachine(0x00, 25);
  scriptText("\x82\xa0" "b");
  EXPECT_EQ(edit(0, 0, ""), "\x82\xa0" "b");
  EXPECT_EQ(screenRow(0), "あb");
}

TEST_F(LineEditorTest, EditHereStartsAtTheCursor) {
  setCursor(0, 3);
  putString("URL>");
  scriptText("z");
  scriptKey(kReturn, 0x0D, 0);
  strcpy(buffer, "a");
  editLineHere(buffer, 80, nullptr);
  EXPECT_EQ(screenRow(3), "URL>az");
}

// The paging keys end only an edit that asks for them, with the text as
// typed so far; an edit that does not ask goes on past them.
TEST_F(LineEditorTest, PagingKeysEndOnlyAPagingEdit) {
  const uint8_t kRollUp = 0x36, kRollDown = 0x37;
  struct Case {
    uint8_t key;
    uint8_t shift;
    int result;
  } cases[] = {{kRollUp, 0, kEditPageOn}, {kRollDown, 0, kEditPageBack}, {kRollUp, 0x10, kEditTaken}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    setCursor(0, 5);
    scriptText("4");
    scriptKey(c.key, 0, c.shift);
    if (c.result == kEditTaken) scriptKey(kReturn, 0x0D, 0);
    strcpy(buffer, "1");
    EXPECT_EQ(editLineOrPageHere(buffer, 8, &final), c.result);
    EXPECT_STREQ(buffer, "14");
    if (c.result != kEditTaken) {
      EXPECT_EQ(+final.key, c.key);
    }
  }
  scriptText("4");
  scriptKey(kRollUp, 0, 0);
  scriptKey(kReturn, 0x0D, 0);
  strcpy(buffer, "1");
  EXPECT_EQ(editLineHere(buffer, 8, &final), kEditTaken);
  EXPECT_EQ(+final.key, kReturn);
}

// At the bottom edge the screen scrolls and the field moves up with it.
TEST_F(LineEditorTest, FieldStaysOnScreenAtTheBottomEdge) {
  // This row shows whether the screen really scrolled.
  setCursor(0, 23);
  putString("above");
  std::string start(70, 'u');
  // The 70 u end at column 73. Six v fill the row to column 79, and the other nine need a new row,
  // so everything moves up by one.
  for (int i = 0; i < 15; ++i) scriptText("v");
  scriptKey(kLeft, 0, 0);
  scriptKey(kBs, 0x08, 0);
  std::string text = edit(4, 24, start.c_str(), 1023);
  // LEFT and BS take one of the 15 v away, leaving six on row 23 and eight on row 24. The cursor
  // goes from column 9 to 8 to 7.
  EXPECT_EQ(text, start + std::string(13, 'v') + "v");
  EXPECT_EQ(screenRow(22), "above");
  EXPECT_EQ(screenRow(23), "    " + start + std::string(6, 'v'));
  EXPECT_EQ(screenRow(24), std::string(8, 'v'));
  int column, row;
  cursor(&column, &row);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 7);
}

}  // namespace

// A hidden edit draws nothing of what is typed; ESC wipes it.
TEST_F(LineEditorTest, TheHiddenEdit) {
  const uint8_t kEsc = 0x00;
  setCursor(0, 5);
  scriptText("pw\x82\xA0x");  // a double-byte character too
  scriptKey(kBs, 0x08, 0);
  scriptKey(kReturn, 0x0D, 0);
  // Nothing was put in the buffer first, so the result holds typed keys only. The BS takes the x
  // and leaves the pair whole.
  EXPECT_EQ(editSecretHere(buffer, 80), kEditTaken);
  EXPECT_STREQ(buffer, "pw\x82\xA0");
  EXPECT_EQ(screenRow(5), "") << "nothing of a password is drawn";
  scriptText("abc");
  // Two of three letters are deleted, so ESC still finds one to wipe.
  scriptKey(kBs, 0x08, 0);
  scriptKey(kBs, 0x08, 0);
  scriptKey(kEsc, 0x1B, 0);
  EXPECT_EQ(editSecretHere(buffer, 80), kEditCancelled);
  EXPECT_STREQ(buffer, "");
  scriptText("abcdef");
  scriptKey(kReturn, 0x0D, 0);
  EXPECT_EQ(editSecretHere(buffer, 4), kEditTaken);
  EXPECT_STREQ(buffer, "abc") << "capacity - 1 bytes at most";
}
