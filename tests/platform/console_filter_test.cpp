#include "platform/console_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_code.h"
#include "support/scripted_machine.h"

namespace {

void collect(void* context, const char* bytes, size_t count) {
  static_cast<std::string*>(context)->append(bytes, count);
}

struct Filtered {
  ConsoleFilter filter;
  std::string out;
  explicit Filtered(bool utf8 = true, int ambiguous = 1, int rows = 25) {
    filterInit(&filter, utf8 ? TerminalCode::kUtf8 : TerminalCode::kShiftJis, ambiguous, rows, 80, collect, &out);
  }
  std::string write(const std::string& bytes) {
    out.clear();
    filterWrite(&filter, bytes.data(), bytes.size());
    return out;
  }
};

struct Case {
  const char* name;
  std::vector<std::string> writes;  // the output of the last write is compared
  std::string sent;
};

void run(const std::vector<Case>& cases, bool utf8 = true, int ambiguous = 1) {
  for (const Case& c : cases) {
    Filtered f(utf8, ambiguous);
    std::string last;
    for (const std::string& w : c.writes) last = f.write(w);
    EXPECT_EQ(last, c.sent) << c.name;
  }
}

TEST(ConsoleFilter, ShiftJisBecomesUtf8) {
  run({
      {"ASCII", {"abc"}, "abc"},
      {"hiragana", {"\x82\xa0"}, "\xe3\x81\x82"},
      {"half-width katakana", {"\xb1"}, "\xef\xbd\xb1"},
      {"line end", {"a\r\n"}, "a\r\n"},
      {"lead split across writes", {"\x82", "\xa0z"}, "\xe3\x81\x82z"},
      {"lone lead before a blank", {"\x82 "}, "\xef\xbf\xbd "},
      {"lead with a trail-range byte is a pair", {"\x82" "A"}, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"lone lead before a line end", {"\x82\r\n"}, "\xef\xbf\xbd\r\n"},
      {"byte 80h", {"\x80"}, "\xef\xbf\xbd"},
      {"byte A0h", {"\xa0"}, "\xef\xbf\xbd"},
      {"unassigned pair", {"\x85\x40"}, "\xef\xbf\xbd\xef\xbf\xbd"},
  });
}

// Characters a terminal draws one cell wide get a second cell: the right
// arm of a box line, else a blank.
TEST(ConsoleFilter, AmbiguousWidthIsPadded) {
  run({
      {"horizontal line", {"\x84\x9f"}, "──"},
      {"corner with a right arm", {"\x84\xa1"}, "┌─"},
      {"corner without one", {"\x84\xa2"}, "┐ "},
      {"heavy line", {"\x84\xaa"}, "━━"},
      {"circled digit", {"\x87\x40"}, "① "},
      {"greek", {"\x83\xbf"}, "α "},
      {"reference mark", {"\x81\xa6"}, "※ "},
      {"wide kanji is not padded", {"\x8a\xbf"}, "漢"},
  });
  // A terminal that draws them two wide: the column is set outright.
  run({
      {"horizontal line", {"\x84\x9f" "a"}, "─\x1b[3Ga"},
      {"kanji", {"\x8a\xbf"}, "漢"},
  },
      true, 2);
}

TEST(ConsoleFilter, ShiftJisTerminalGetsTheBytes) {
  run({
      {"pair", {"\x82\xa0"}, "\x82\xa0"},
      {"katakana", {"\xb1"}, "\xb1"},
      {"lone lead", {"\x82 "}, "? "},
  },
      false);
}

TEST(ConsoleFilter, EightyColumnModel) {
  std::string row79(79, 'a');
  run({
      {"wraps after column 79", {std::string(80, 'a')}, std::string(80, 'a') + "\r\n"},
      {"pair never starts in column 79", {row79 + "\x82\xa0"}, row79 + "\r\n\xe3\x81\x82"},
      {"cursor moves are clamped to the grid", {"\x1b[30;100H"}, "\x1b[25;80H"},
      {"tab to the next stop", {"ab\t"}, "ab\x1b[1;9H"},
      // Standard output is a DOS text stream: a lone "\n" ends the line.
      {"line feed alone starts the next row", {"ab\n\x1b[2;3H"}, "ab\r\n\x1b[2;3H"},
      {"line feed after a return", {"ab\r\ncd"}, "ab\r\ncd"},
  });
}

TEST(ConsoleFilter, ConsoleSequencesPassOthersAreDropped) {
  run({
      {"erase display", {"\x1b[2J"}, "\x1b[2J"},
      {"erase line", {"\x1b[0K"}, "\x1b[0K"},
      {"attributes", {"\x1b[0;37m"}, "\x1b[0;37m"},
      // The pager's: bold, dim, underline, reverse and the console's colours.
      {"the page's attributes", {"\x1b[4;36mA\x1b[0;1;7;37mB\x1b[2;33mC"}, "\x1b[4;36mA\x1b[0;1;7;37mB\x1b[2;33mC"},
      {"index and reverse index", {"\x1b" "D\x1bM"}, "\x1b" "D\x1bM"},
      {"hide cursor", {"\x1b[>5h"}, "\x1b[?25l"},
      {"show cursor", {"\x1b[>5l"}, "\x1b[?25h"},
      {"clipboard write", {"\x1b]52;c;aGVsbG8=\x07X"}, "X"},
      {"title set", {"\x1b]0;pwned\x1b\\X"}, "X"},
      {"title report", {"\x1b[21tX"}, "X"},
      {"cursor report request", {"\x1b[6nX"}, "X"},
      {"device attributes", {"\x1b[cX"}, "X"},
      {"status string request", {"\x1bP$qm\x1b\\X"}, "X"},
      {"private modes", {"\x1b[?1049l\x1b[?1000hX"}, "X"},
      {"scroll region", {"\x1b[1;5rX"}, "X"},
      {"scroll-back erase", {"\x1b[3JX"}, "X"},
      {"reset", {"\x1b" "cX"}, "X"},
      {"charset", {"\x1b(0X"}, "X"},
      {"shift out", {"\x0eX\x0f"}, "X"},
      {"colon parameters", {"\x1b[38:2:1:2:3mX"}, "X"},
      // The browser writes positions only: relative moves, saves and
      // backspaces could move text over what it drew.
      {"relative moves", {"\x1b[2A\x1b[5C\x1b[B\x1b[DX"}, "X"},
      {"position by f", {"\x1b[3;3fX"}, "X"},
      {"cursor save and restore", {"\x1b[s\x1b[u\x1b" "7\x1b" "8X"}, "X"},
      {"backspace", {"ab\b\bX"}, "abX"},
      {"application string", {"\x1b_payload\x1b\\X"}, "X"},
      {"unterminated string ends at the line", {"\x1b]0;a\r\nX"}, "\r\nX"},
      {"sequence split across writes", {"\x1b]0;ti", "tle\x07X"}, "X"},
  });
}

// A terminal narrower than 80 columns is used at its width: the model
// wraps, clamps and keeps pairs whole there, and the key line fits it.
TEST(ConsoleFilter, NarrowTerminalAtItsWidth) {
  std::string out;
  ConsoleFilter f;
  filterInit(&f, TerminalCode::kUtf8, 1, 25, 60, collect, &out);
  EXPECT_EQ(filterColumns(&f), 60);
  auto write = [&](const std::string& bytes) {
    out.clear();
    filterWrite(&f, bytes.data(), bytes.size());
    return out;
  };
  EXPECT_EQ(write("\x1b[1;1H" + std::string(61, 'a')), "\x1b[1;1H" + std::string(60, 'a') + "\r\na");
  EXPECT_EQ(write("\x1b[3;100H"), "\x1b[3;60H");
  EXPECT_EQ(write("\x1b[4;1H" + std::string(59, 'a') + "\x82\xa0"), "\x1b[4;1H" + std::string(59, 'a') + "\r\n\xe3\x81\x82");
  std::string keys = write("\x1b[>1l");
  EXPECT_NE(keys.find("F10"), std::string::npos);
  EXPECT_EQ(keys.find("  F1 "), std::string::npos);  // the short labels
  filterResize(&f, 25, 100);
  EXPECT_EQ(filterColumns(&f), 80);
  filterResize(&f, 25, 5);
  EXPECT_EQ(filterColumns(&f), kConsoleColumnsMin);
}

TEST(ConsoleFilter, FunctionKeyLineOnTheBottomRow) {
  Filtered f;
  f.write("\x1b[5;5H");
  std::string shown = f.write("\x1b[>1l");
  EXPECT_EQ(shown.substr(0, 6), "\x1b[1;24");  // scroll region above the line
  EXPECT_NE(shown.find("F10"), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 6), "\x1b[5;5H");  // back where it was
  EXPECT_EQ(filterLastRow(&f.filter), 23);
  EXPECT_EQ(f.write("\x1b[30;1H"), "\x1b[24;1H");  // never onto the key line
  EXPECT_EQ(f.write("\x1b[>1h").substr(0, 3), "\x1b[r");
  EXPECT_EQ(filterLastRow(&f.filter), 24);
}

// A hostile page written through the filter leaves the terminal as it was
// and makes it answer nothing.
TEST(ConsoleFilter, HostileTextReachesNoTerminalState) {
  Filtered f;
  std::string page =
      "ok\x1b]52;c;ZWNobyBwd25lZA==\x07"   // clipboard
      "\x1b]0;owned\x07\x1b]2;owned\x1b\\"  // titles
      "\x1b[21t\x1b[6n\x1b[c\x1b[>c\x1b[5n"   // reports
      "\x1bP$q\"p\x1b\\\x1bP+q544e\x1b\\"    // DECRQSS, termcap query
      "\x1b[?1049h\x1b[?25l\x1b[?1h\x1b=\x1b[4h"  // modes
      "\x85\x40\x82\x81\x9b\x9d\x82"  // bad pairs, lone lead bytes
      "\x1b[?2004h\x05\x1b[0c\r\nend";
  std::string sent = f.write(page);
  for (size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_FALSE(uint8_t(sent[i]) == 0xC2 && uint8_t(sent[i + 1]) >= 0x80 &&
                 uint8_t(sent[i + 1]) < 0xA0)
        << "a C1 control at " << i;
  startVirtualTerminal(25);
  feedVirtualTerminal(sent);
  EXPECT_EQ(terminalReplies(), "");
  EXPECT_EQ(terminalTitle(), "");
  EXPECT_FALSE(terminalAltScreen());
  EXPECT_EQ(screenRow(1), "end");
  EXPECT_EQ(screenRow(0).substr(0, 2), "ok");
  // Such text straight to the terminal does act: the checks can see it.
  // (libvterm's own status-string reply is unsafe to provoke, so not all of it.)
  startVirtualTerminal(25);
  feedVirtualTerminal("\x1b]0;owned\x07\x1b[6n\x1b[c");
  EXPECT_NE(terminalReplies(), "");
  EXPECT_NE(terminalTitle(), "");
}

TEST(ConsoleFilter, ResetEndsADropAndShowsTheCursor) {
  Filtered f;
  f.write("\x1b[>5h\x1b]0;never ended");
  f.out.clear();
  filterReset(&f.filter);
  EXPECT_EQ(f.out, "\x1b[?25h");
  EXPECT_EQ(f.write("x"), "x");
}

}  // namespace

// UTF-8 text on a UTF-8 terminal passes as it came, the model counting
// each character's display width; what could act on the terminal (a C1
// control, a broken sequence read by another decoder) shows as U+FFFD,
// one cell a byte, as the text view measures them.
struct Utf8Filtered {
  HostCodeScope code{TextCode::kUtf8};
  Filtered f{true, 1, 25};
  explicit Utf8Filtered(int columns = 80) { filterResize(&f.filter, 25, columns); }
};

TEST(ConsoleFilter, Utf8TextPassesAtItsWidth) {
  const struct {
    const char* name;
    std::vector<std::string> writes;
    std::string sent;
  } cases[] = {
      {"accents and symbols", {"café © “q” ±"}, "café © “q” ±"},
      {"hangul, chinese, cyrillic", {"한국어 简体 Русский"}, "한국어 简体 Русский"},
      {"combining mark", {"e\xcc\x81"}, "e\xcc\x81"},
      {"character split across writes", {"\xed\x95", "\x9c!"}, "한!"},
      {"C1 control", {"a\xc2\x9b" "5n"}, "a\xef\xbf\xbd" "5n"},
      {"stray trail", {"\x80z"}, "\xef\xbf\xbdz"},
      {"overlong form, a cell a byte", {"\xe0\x80\x80z"}, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz"},
      {"lead cut by ASCII", {"\xe3\x81" "a"}, "\xef\xbf\xbd\xef\xbf\xbd" "a"},
      {"emoji gets its column set", {"\xf0\x9f\x98\x80x"}, "\xf0\x9f\x98\x80\x1b[3Gx"},
      {"escapes still filtered", {"\x1b]0;é\x07ü"}, "ü"},
  };
  for (const auto& c : cases) {
    Utf8Filtered u;
    u.f.filter.column = 0;
    std::string last;
    for (const std::string& w : c.writes) last = u.f.write(w);
    EXPECT_EQ(last, c.sent) << c.name;
  }
}

TEST(ConsoleFilter, Utf8ModelWrapsByDisplayWidth) {
  Utf8Filtered u;
  // 78 columns, then a wide character: it fits in 78-79 and wraps after.
  std::string row78(78, 'a');
  EXPECT_EQ(u.f.write(row78 + "한x"), row78 + "한\r\nx");
  EXPECT_EQ(u.f.filter.column, 1);
  // One column short: the wide character starts the next row.
  u.f.write("\x1b[1;1H");
  std::string row79(79, 'a');
  EXPECT_EQ(u.f.write(row79 + "한"), row79 + "\r\n한");
  EXPECT_EQ(u.f.filter.column, 2);
  // Marks take no cell.
  u.f.write("\x1b[1;1H");
  u.f.write("e\xcc\x81\xcc\x81");
  EXPECT_EQ(u.f.filter.column, 1);
}

// A UTF-8 console is the terminal's width, past 80, up to the user's cap;
// a Shift_JIS one stays at 80 whatever the terminal.
TEST(ConsoleFilter, Utf8ConsoleIsTheTerminalsWidth) {
  {
    Utf8Filtered u(120);
    EXPECT_EQ(filterColumns(&u.f.filter), 120);
    EXPECT_EQ(u.f.write("\x1b[1;200H"), "\x1b[1;120H");
    filterCapColumns(&u.f.filter, 100);
    EXPECT_EQ(filterColumns(&u.f.filter), 100);
    filterCapColumns(&u.f.filter, 0);
    EXPECT_EQ(filterColumns(&u.f.filter), 120);
    filterResize(&u.f.filter, 25, 400);
    EXPECT_EQ(filterColumns(&u.f.filter), kScreenColumnsMax);
  }
  Filtered sjis(true);
  filterResize(&sjis.filter, 25, 120);
  EXPECT_EQ(filterColumns(&sjis.filter), 80);
  filterCapColumns(&sjis.filter, 200);
  EXPECT_EQ(filterColumns(&sjis.filter), 80);
}

// An EUC-JP terminal gets the Shift_JIS text converted: JIS X 0208 by row
// and cell, half-width katakana after SS2, CP932's own rows as "?" a cell.
TEST(ConsoleFilter, EucJpTerminalGetsTheTextConverted) {
  const struct {
    const char* name;
    std::string write, sent;
  } cases[] = {
      {"hiragana", "\x82\xa0", "\xa4\xa2"},
      {"kanji", "\x8a\xbf\x8e\x9a", "\xb4\xc1\xbb\xfa"},
      {"half-width katakana", "\xb1", "\x8e\xb1"},
      {"ASCII", "abc", "abc"},
      {"NEC circled digit", "\x87\x40", "??"},
      {"IBM extension", "\xfa\x40", "??"},
      {"lone lead", "\x82 ", "? "},
  };
  for (const auto& c : cases) {
    std::string out;
    ConsoleFilter f;
    filterInit(&f, TerminalCode::kEucJp, 1, 25, 80, collect, &out);
    filterWrite(&f, c.write.data(), c.write.size());
    EXPECT_EQ(out, c.sent) << c.name;
  }
}
