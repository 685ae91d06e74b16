/*
 * Feeds the key decoder the bytes a terminal sends and compares the keys that come out, written as
 * text words. Most tests are tables run through decode(), which starts a fresh decoder for each
 * case, feeds it read by read and then drains it. Bytes that may begin a longer sequence or
 * character stay in the decoder between reads, and an explicit timeout call stands for the wait
 * that settles a lone ESC. Typed keys, text without a key, pastes and terminal replies each have
 * their own expected form.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/host_code.h"

namespace {

// The keys decoded so far as "scan+shift:ch" words, blank-separated.
std::string drain(KeyDecoder* d) {
  // Taking keys until none is left makes a missing key and a surplus one both show up as a
  // difference in the string.
  std::string s;
  HostKey k;
  while (keyDecoderNext(d, &k)) {
    // The longest word in these tables is a blank and "FF+00:F09F9880", 15 characters and the NUL.
    char word[24];
    snprintf(word, sizeof word, "%s%02X+%02X:%X", s.empty() ? "" : " ", k.scan, k.shift, k.ch);
    s += word;
  }
  return s;
}

// Feeds each part as one read; "~" alone stands for the short wait passing.
std::string decode(const std::vector<std::string>& reads, bool utf8 = true) {
  // No state passes from one case to the next, so a sequence left unfinished cannot spoil the case
  // after it.
  KeyDecoder d;
  keyDecoderInit(&d, utf8 ? TerminalCode::kUtf8 : TerminalCode::kShiftJis);
  for (const std::string& r : reads) {
    if (r == "~") keyDecoderTimeout(&d);
    else keyDecoderFeed(&d, reinterpret_cast<const uint8_t*>(r.data()), r.size());
  }
  return drain(&d);
}

// An empty keys string means that the reads must produce no key at all.
struct Case {
  const char* name;
  std::vector<std::string> reads;
  const char* keys;
};

void run(const std::vector<Case>& cases, bool utf8 = true) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.reads, utf8), c.keys) << c.name;
}

// In the shift byte 01 is shift and 10 is ctrl, in hex: "A" is the key of "a" with 01, and byte
// 01h is that same key with 10. DEL and BS both become the one backspace key with character 8.
TEST(KeyDecoder, PlainBytes) {
  run({
      {"letter", {"a"}, "1D+00:61"},
      {"capital", {"A"}, "1D+01:41"},
      {"digit", {"1"}, "01+00:31"},
      {"zero", {"0"}, "0A+00:30"},
      {"shifted symbol", {"!"}, "01+01:21"},
      {"at", {"@"}, "1A+00:40"},
      {"space", {" "}, "34+00:20"},
      {"return", {"\r"}, "1C+00:D"},
      {"backspace as DEL", {"\x7f"}, "0E+00:8"},
      {"backspace as BS", {"\b"}, "0E+00:8"},
      {"tab", {"\t"}, "0F+00:9"},
      {"ctrl+a", {"\x01"}, "1D+10:1"},
      {"ctrl+x", {"\x18"}, "2A+10:18"},
      {"ctrl+c is a key", {"\x03"}, "2B+10:3"},
      {"ctrl+space", {std::string(1, '\0')}, "B4+10:0"},
      {"several in one read", {"ab\r"}, "1D+00:61 2D+00:62 1C+00:D"},
  });
}

// The modifier parameter is 1 plus a sum of shift 1, alt 2 and ctrl 4. In "1;4A" the 4 leaves 3,
// shift and alt, so the shift byte is 01 + 08 = 09. The scan number can change as well: up is 3A
// alone and AA with shift.
TEST(KeyDecoder, LegacySequences) {
  run({
      {"up", {"\x1b[A"}, "3A+00:0"},
      {"left, application mode", {"\x1bOD"}, "3B+00:0"},
      {"shift+up", {"\x1b[1;2A"}, "AA+01:0"},
      {"ctrl+right", {"\x1b[1;5C"}, "3C+10:0"},
      {"page up is ROLLDOWN", {"\x1b[5~"}, "37+00:0"},
      {"page down is ROLLUP", {"\x1b[6~"}, "36+00:0"},
      {"shift+page down", {"\x1b[6;2~"}, "A6+01:0"},
      {"home, tmux", {"\x1b[1~"}, "3E+00:0"},
      {"home, xterm", {"\x1b[H"}, "3E+00:0"},
      {"home, xterm SS3", {"\x1bOH"}, "3E+00:0"},
      {"end, tmux", {"\x1b[4~"}, "3F+00:0"},
      {"end, xterm", {"\x1b[F"}, "3F+00:0"},
      {"end, xterm SS3", {"\x1bOF"}, "3F+00:0"},
      {"insert", {"\x1b[2~"}, "38+00:0"},
      {"delete", {"\x1b[3~"}, "39+00:7F"},
      {"F1", {"\x1bOP"}, "62+00:0"},
      {"F4", {"\x1bOS"}, "65+00:0"},
      {"F5", {"\x1b[15~"}, "66+00:0"},
      {"F10", {"\x1b[21~"}, "6B+00:0"},
      {"F11 is VF1", {"\x1b[23~"}, "52+00:0"},
      {"F15 is VF5", {"\x1b[28~"}, "56+00:0"},
      {"shift+F1", {"\x1b[1;2P"}, "82+01:0"},
      {"ctrl+F3", {"\x1b[13;5~"}, "94+10:0"},
      {"shift+F11", {"\x1b[23;2~"}, "C2+01:0"},
      {"ctrl+F12", {"\x1b[24;5~"}, "D3+10:0"},
      {"shift+tab", {"\x1b[Z"}, "0F+01:9"},
      {"linux console F1", {"\x1b[[A"}, "62+00:0"},
      {"keypad enter", {"\x1bOM"}, "79+00:D"},
      {"alt+shift+up", {"\x1b[1;4A"}, "AA+09:0"},
  });
}

// CSI-u puts the code first and the modifier second, while xterm's form is 27, modifier, code:
// "13;2u" and "27;2;13~" are the same shift+return. The code is that of the plain key, so 97 with
// shift must come out as 41h and with ctrl as 1. Code 12354 is U+3042, which is no key and becomes
// the text 82A0.
TEST(KeyDecoder, ExtendedReports) {
  run({
      {"shift+return, CSI-u", {"\x1b[13;2u"}, "1C+01:D"},
      {"ctrl+return, CSI-u", {"\x1b[13;5u"}, "1C+10:D"},
      {"shift+return, xterm", {"\x1b[27;2;13~"}, "1C+01:D"},
      {"ctrl+return, xterm", {"\x1b[27;5;13~"}, "1C+10:D"},
      {"ctrl+a, CSI-u", {"\x1b[97;5u"}, "1D+10:1"},
      {"shift+a, CSI-u", {"\x1b[97;2u"}, "1D+01:41"},
      {"ctrl+shift+space", {"\x1b[32;6u"}, "B4+11:20"},
      {"shift+tab, CSI-u", {"\x1b[9;2u"}, "0F+01:9"},
      {"shift+backspace", {"\x1b[127;2u"}, "0E+01:8"},
      {"escape, kitty", {"\x1b[27u"}, "00+00:1B"},
      {"non-ASCII code is text", {"\x1b[12354u"}, "FF+00:82A0"},
  });
}

// ESC alone cannot be told from the start of a sequence, so it gives nothing until the wait
// passes. ESC and an ASCII character make an alt key, but ESC before a multibyte character stays a
// key of its own.
TEST(KeyDecoder, EscapeAndAlt) {
  run({
      {"lone escape after the wait", {"\x1b", "~"}, "00+00:1B"},
      {"escape held until the wait", {"\x1b"}, ""},
      {"alt as a prefix", {"\x1bx"}, "2A+08:78"},
      {"alt+return", {"\x1b\r"}, "1C+08:D"},
      {"escape escape", {"\x1b\x1b", "~"}, "00+00:1B 00+00:1B"},
      {"escape then text is never alt", {"\x1b\xe3\x81\x82"}, "00+00:1B FF+00:82A0"},
      {"alt+[ after the wait", {"\x1b[", "~"}, "1B+08:5B"},
      {"a half sequence is dropped", {"\x1b[1;", "~", "a"}, "1D+00:61"},
  });
}

// No timeout comes between these reads, so each case must give the same key as its bytes would in
// one read.
TEST(KeyDecoder, SplitReads) {
  run({
      {"sequence split", {"\x1b[", "1;2A"}, "AA+01:0"},
      {"escape split from its sequence", {"\x1b", "[6~"}, "36+00:0"},
      {"UTF-8 split", {"\xe3\x81", "\x82"}, "FF+00:82A0"},
      {"CSI-u split", {"\x1b[13", ";2", "u"}, "1C+01:D"},
  });
}

// Scan FF marks text that belongs to no key. A character without a Shift_JIS form becomes one "?"
// (3F), however many bytes it had.
TEST(KeyDecoder, TextIsShiftJisWithoutAKey) {
  run({
      {"hiragana", {"\xe3\x81\x82"}, "FF+00:82A0"},
      {"half-width katakana", {"\xef\xbd\xb1"}, "FF+00:B1"},
      {"kanji", {"\xe6\xbc\xa2"}, "FF+00:8ABF"},
      {"no Shift_JIS form", {"\xf0\x9f\x98\x80"}, "FF+00:3F"},
      {"stray continuation byte", {"\x80" "a"}, "FF+00:3F 1D+00:61"},
  });
  // As Shift_JIS, 82h waits for its trail byte, while B1h is a whole half-width katakana.
  run({
      {"Shift_JIS terminal pair", {"\x82\xa0"}, "FF+00:82A0"},
      {"Shift_JIS pair split", {"\x82", "\xa0"}, "FF+00:82A0"},
      {"Shift_JIS katakana", {"\xb1"}, "FF+00:B1"},
  },
      false);
}

// Under a UTF-8 host code a typed character stays the user's, every byte
// of it in the word; an EUC-JP terminal's text becomes Shift_JIS.
TEST(KeyDecoder, TextInTheHostsCode) {
  {
    // The braces end this scope before the EUC-JP cases, which expect Shift_JIS words again. The
    // bytes are packed first byte highest, so C3h A9h reads C3A9 and an emoji fills all 32 bits.
    HostCodeScope utf8(TextCode::kUtf8);
    run({
        {"accented letter", {"\xc3\xa9"}, "FF+00:C3A9"},
        {"hangul", {"\xed\x95\x9c"}, "FF+00:ED959C"},
        {"emoji", {"\xf0\x9f\x98\x80"}, "FF+00:F09F9880"},
        {"CSI-u report of a letter beyond ASCII", {"\x1b[233u"}, "FF+00:C3A9"},
    });
  }
  const struct {
    const char* name;
    std::vector<std::string> reads;
    const char* keys;
  } euc[] = {
      {"hiragana", {"\xa4\xa2"}, "FF+00:82A0"},
      {"kanji split across reads", {"\xb4", "\xc1"}, "FF+00:8ABF"},
      {"half-width katakana", {"\x8e\xb1"}, "FF+00:B1"},
      {"JIS X 0212 has no Shift_JIS form", {"\x8f\xb0\xa1" "a"}, "FF+00:3F 1D+00:61"},
      {"a character cut by ASCII", {"\xa4" "a"}, "FF+00:3F 1D+00:61"},
  };
  // decode() offers only UTF-8 and Shift_JIS, so the EUC-JP decoder is set up here.
  for (const auto& c : euc) {
    KeyDecoder d;
    keyDecoderInit(&d, TerminalCode::kEucJp);
    for (const std::string& r : c.reads) keyDecoderFeed(&d, reinterpret_cast<const uint8_t*>(r.data()), r.size());
    EXPECT_EQ(drain(&d), c.keys) << c.name;
  }
}

// Replies must never become keys: digits and CR of a cursor report would
// otherwise type and follow a link.
TEST(KeyDecoder, RepliesAreDropped) {
  // The key after a reply shows that the decoder has stopped dropping: an X10 mouse report takes
  // three bytes after its M, and the "a" is typed. "1;2R" can be a cursor report or shift+F3, and
  // counts as the key when no report is expected.
  run({
      {"cursor report", {"\x1b[12;40R", "x"}, "2A+00:78"},
      {"primary attributes", {"\x1b[?62;22c"}, ""},
      {"secondary attributes", {"\x1b[>0;276;0c"}, ""},
      {"colour report, ST", {"\x1b]11;rgb:0000/0000/0000\x1b\\"}, ""},
      {"colour report, BEL", {"\x1b]10;rgb:ffff/ffff/ffff\x07"}, ""},
      {"title report", {"\x1b]ltitle 1\r\x1b\\"}, ""},
      {"status string report", {"\x1bP1$r0m\x1b\\"}, ""},
      {"mode report", {"\x1b[?2004;1$y"}, ""},
      {"keyboard flags report", {"\x1b[?1u"}, ""},
      {"focus in", {"\x1b[I"}, ""},
      {"X10 mouse", {"\x1b[M !!", "a"}, "1D+00:61"},
      {"SGR mouse", {"\x1b[<0;10;5M"}, ""},
      {"report split over reads", {"\x1b[2", "4;8", "0R"}, ""},
      {"shift+F3 looks like a report", {"\x1b[1;2R"}, "84+01:0"},
  });
}

TEST(KeyDecoder, AnExpectedCursorReportIsTaken) {
  KeyDecoder d;
  keyDecoderInit(&d, TerminalCode::kUtf8);
  keyDecoderExpectCursorReport(&d);
  const char bytes[] = "a\x1b[1;3Rb";
  // The literal's closing NUL is left out, as it would be decoded as ctrl+space.
  keyDecoderFeed(&d, reinterpret_cast<const uint8_t*>(bytes), sizeof bytes - 1);
  int column = -1, row = -1;
  ASSERT_TRUE(keyDecoderCursorReport(&d, &column, &row));
  // The report gives row then column, counted from 1; "1;3" becomes column 2, row 0.
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 0);
  // A report is handed over once, and the keys around it stay in order.
  EXPECT_FALSE(keyDecoderCursorReport(&d, &column, &row));
  EXPECT_EQ(drain(&d), "1D+00:61 2D+00:62");
}

// A paste is text: no key numbers, no RETURN, no ESC.
TEST(KeyDecoder, PasteIsText) {
  // The same "q" is FF+00:71 inside the paste marks and the key 10+00:71 after them. The end mark
  // may itself be split between reads, so its first part must be held back and not pasted as text.
  run({
      {"commands pasted", {"\x1b[200~q1\r\x1b[201~q"}, "FF+00:71 FF+00:31 10+00:71"},
      {"Japanese pasted", {"\x1b[200~\xe3\x81\x82\x1b[201~"}, "FF+00:82A0"},
      {"escape sequences inside", {"\x1b[200~\x1b[A\x1bx\x1b[201~"}, "FF+00:78"},
      {"paste split over reads", {"\x1b[200~a", "b\x1b[20", "1~c"}, "FF+00:61 FF+00:62 2B+00:63"},
  });
}

}  // namespace
