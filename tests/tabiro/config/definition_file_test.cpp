/*
 * Checks the definition-file reader by feeding it small files and comparing its result, its error
 * code and the settings left behind. The result is 0 for a file read whole, the number of the
 * faulty line, or -1 when the file cannot be opened. One table of cases drives both the file
 * reader and the in-memory reader. The remaining tests cover block edges, line counting, a failed
 * allocation, the error report, the limit on bindings and the shipped TABIRO.DEF.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/memory.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"
#include "tests/tabiro/config/config_fixture.h"

namespace {

// A probe names one setting or table in the notation of the fixture's probe function. Cases whose
// fault should leave a setting alone expect its default there.
struct ReadCase {
  const char* what;
  std::string file;
  int result;
  int code;
  const char* probe;  // what to look at afterwards, "" for nothing
  std::string expected;
};

// Sized for the line-length case: of the 158 bytes kept, "300 '" takes 5, which leaves 153
// letters. The closing quote is cut off with the rest, and the string is accepted without it.
const std::string kLong155 = std::string(155, 'a');

const ReadCase kReadCases[] = {
    {"empty file", "", 0, 0, "b100", "114"},
    {"setting before any header", "100 5\n", 1, 6, "b100", "114"},
    {"special setting before any header", "11 htm text/html\n", 1, 6, "", ""},
    {"empty section name", "[]\n", 1, 4, "", ""},
    {"empty section name with blanks", "[  \t ]\n", 1, 4, "", ""},
    {"hex code and value", "[general]\n$64 $0A\n", 0, 0, "b100", "10"},
    {"hex in either case", "[general]\n$65 $1f\n", 0, 0, "b101", "31"},
    {"lone $ reads as 0", "[general]\n101 $\n", 0, 0, "b101", "0"},
    {"word wraps at 16 bits", "[general]\n200 65536\n", 0, 0, "w200", "0"},
    {"largest word", "[general]\n200 $FFFF\n", 0, 0, "w200", "65535"},
    {"byte keeps the low 8 bits", "[general]\n101 300\n", 0, 0, "b101", "44"},
    {"byte beyond the slots ignored", "[general]\n150 7\n", 0, 0, "b101", "12"},
    {"setting 104 is a byte slot", "[general]\n104 1\n", 0, 0, "b104", "1"},
    {"minus sign", "[general]\n200 -1\n", 2, 4, "w200", "8080"},
    {"trailing garbage in value", "[general]\n101 1x\n", 2, 4, "b101", "12"},
    {"hex digit out of range", "[general]\n101 $1G\n", 2, 4, "", ""},
    {"missing value", "[general]\n101\n", 2, 4, "", ""},
    {"malformed code", "[general]\n1o1 3\n", 2, 4, "", ""},
    {"text after the value ignored", "[general]\n101 3 junk\n", 0, 0, "b101", "3"},
    {"string without closing quote", "[general]\n300 'abc\n", 0, 0, "s300", "'abc'"},
    {"string without opening quote", "[general]\n300 abc\n", 2, 4, "s300", "-"},
    {"comment cut before the quotes", "[general]\n300 'a;b'\n", 0, 0, "s300", "'a'"},
    {"blanks inside quotes kept", "[general]\n300 '  a b\t'\n", 0, 0, "s300", "'  a b\t'"},
    {"empty string", "[general]\n310 ''\n", 0, 0, "s310", "''"},
    {"later string replaces", "[general]\n300 'x'\n300 'y' tail\n", 0, 0, "s300", "'y'"},
    {"string beyond the slots ignored", "[general]\n317 'x'\n", 0, 0, "s315", "''"},
    {"setting 316 is a string slot", "[general]\n316 '~/start.html'\n", 0, 0, "s316",
     "'~/start.html'"},
    {"code 1 alone fails", "[general]\n1\n", 2, 4, "", ""},
    {"code 99 unknown", "[general]\n99 x\n", 2, 4, "", ""},
    {"code 400 unknown", "[general]\n400 x\n", 2, 4, "", ""},
    {"code 65535 unknown", "[general]\n65535\n", 2, 4, "", ""},
    {"code 65536 wraps to special 0", "[general]\n65536\n", 2, 4, "", ""},
    {"line cut to 158 bytes", "[general]\n300 '" + kLong155 + "bc'\n", 0, 0, "s300",
     "'" + std::string(153, 'a') + "'"},
    {"carriage returns dropped anywhere", "[gen\reral]\r\n101 2\r0\r\n", 0, 0, "b101", "20"},
    {"0x1A at a line start ends the file", "[general]\n\x1A" "100 5\nzz\n", 0, 0, "b100", "114"},
    {"0x1A after bytes ends only the line", "[general]\n101 7\x1A" "102 $20\n", 0, 0, "b102",
     "32"},
    {"bytes after 0x1A count as a line", "[general]\n101 7\x1A" "zz\n", 3, 4, "b101", "7"},
    {"blank and comment lines counted", "\n; c\n[general]\n\n  ; x\nxx\n", 6, 4, "", ""},
    {"no line feed at the end", "[general]\n101 9", 0, 0, "b101", "9"},
    {"settings before the fault stay", "[general]\n101 3\nbad\n101 4\n", 3, 4, "b101", "3"},
    {"leading part of a name", "[gen]\n101 5\n", 0, 0, "b101", "5"},
    {"closing bracket not required", "[general\n101 5\n", 0, 0, "b101", "5"},
    {"longer name matches nothing", "[generalx]\n", 1, 5, "", ""},
    {"names are case-sensitive", "[GENERAL]\n", 1, 5, "", ""},
    {"general with an instance name", "[general x]\n", 1, 8, "", ""},
    {"instance after the bracket is none", "[general] x\n101 6\n", 0, 0, "b101", "6"},
    {"blank after the bracket", "[ general ]\n101 6\n", 0, 0, "b101", "6"},
    {"mediatype without a name", "[mediatype]\n", 1, 11, "", ""},
    {"m opens mediatype", "[m image/gif]\n", 0, 0, "t",
     "tabiro/unknown:0 tabiro/message:3 text/html:1 text/plain:2 image/gif:8 "},
    {"word setting in mediatype ignored", "[mediatype a/b]\n200 5\n101 1\n", 0, 0, "w200",
     "8080"},
    {"strings in mediatype go to the entry", "[mediatype a/b]\n300 'c/d'\n", 0, 0, "s300", "-"},
    {"a section stays open until the next", "[general]\n[mediatype a/b]\n101 1\n", 0, 0,
     "b101", "12"},
    {"binding line in any section", "[mediatype a/b]\n1 [Q] Quit\n", 0, 0, "k", "10/00/18 "},
    {"key ; cannot be named", "[general]\n1 [;] Top\n", 2, 4, "k", ""},
};

class ReadDefinitionTest : public ConfigTest {};

TEST_F(ReadDefinitionTest, CasesGiveResultCodeAndState) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    // The fixture's own fresh state lasts for the whole test, so each case needs one of its own;
    // otherwise settings, media types and bindings would carry over to the next case.
    FreshConfiguration fresh;
    int code;
    EXPECT_EQ(read(c.file, &code), c.result);
    // The fixture's read presets the code to -99, so a case expecting 0 also proves that the
    // reader stored a code on success.
    EXPECT_EQ(code, c.code);
    if (*c.probe) { EXPECT_EQ(probe(c.probe), c.expected); }
  }
}

// The same cases read from memory give the same result, code and state.
TEST_F(ReadDefinitionTest, TextInMemoryReadsAsTheFileDoes) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    FreshConfiguration fresh;
    // Preset by hand because this call goes around the fixture's read; a code left unwritten would
    // show as -99.
    int code = -99;
    // The length is passed along, so the text is not measured by a terminator.
    EXPECT_EQ(readDefinitionText(c.file.data(), c.file.size(), kSpecials, &code), c.result);
    EXPECT_EQ(code, c.code);
    if (*c.probe) { EXPECT_EQ(probe(c.probe), c.expected); }
  }
}

TEST_F(ReadDefinitionTest, MissingFileIsMinusOneWithCode7) {
  // Starts at 0 so that the expected code can only come from the reader.
  int code = 0;
  EXPECT_EQ(readDefinitionFile((dir_ + "/NONE.DEF").c_str(), kSpecials, &code), -1);
  EXPECT_EQ(code, kDefCannotOpen);
  EXPECT_EQ(readDefinitionFile("", kSpecials, &code), -1);
  // Anything but a regular file cannot be opened as one, rather than read
  // as an empty file.
  for (const std::string& path : {dir_, std::string("/dev/null")}) {
    // Cleared for each path, or the code left by the previous call would pass the check.
    code = 0;
    EXPECT_EQ(readDefinitionFile(path.c_str(), kSpecials, &code), -1) << path;
    EXPECT_EQ(code, kDefCannotOpen) << path;
  }
}

// Block boundaries of the 40-byte reads must not split or drop anything.
TEST_F(ReadDefinitionTest, LinesAcrossBlockBoundaries) {
  std::string file = "[general]\n";
  // The indent runs from 0 to 40 blanks and starts over, so with reads of 40 bytes the edges fall
  // at many different places in a line, CR LF included. A line broken in two would most likely be
  // a syntax error, hence the check for 0; the last line sets 89.
  for (int pad = 0; pad < 90; ++pad) file += std::string(pad % 41, ' ') + "101 " +
                                              std::to_string(pad) + "\r\n";
  int code;
  EXPECT_EQ(read(file, &code), 0);
  EXPECT_EQ(probe("b101"), "89");
}

TEST_F(ReadDefinitionTest, LineNumberOfALateFault) {
  std::string file = "[general]\n" + std::string(298, '\n') + "oops\n";
  int code;
  EXPECT_EQ(read(file, &code), 300);
  EXPECT_EQ(code, kDefSyntax);
}

TEST_F(ReadDefinitionTest, NoMemoryForAStringLeavesItUnset) {
  int code;
  hostFailAllocationAt(1);
  // Running out of memory for a string is not a fault of its line: the read still gives 0, and the
  // setting stays unset, which the probe shows as "-".
  EXPECT_EQ(read("[general]\n300 'abc'\n", &code), 0);
  hostFailAllocationAt(0);
  EXPECT_EQ(probe("s300"), "-");
}

struct ReportCase {
  int result, code;
  const char* expected;  // UTF-8 of the Shift_JIS line
};

TEST_F(ReadDefinitionTest, ReportLineOnStandardError) {
  // The result is printed as the line number just as it stands, so a file that cannot be opened is
  // reported at line -1.
  const ReportCase cases[] = {
      {12, kDefSyntax, "[P の 12 行目に誤りがあります。:文法エラー]\a\n"},
      {-1, kDefCannotOpen, "[P の -1 行目に誤りがあります。:ファイルがオープンできません]\a\n"},
      {3, kDefWrongSection, "[P の 3 行目に誤りがあります。:セクション名が間違っています]\a\n"},
      {1, kDefNoSection, "[P の 1 行目に誤りがあります。:セクションを指定して下さい]\a\n"},
      {2, kDefInstanceNotAllowed,
       "[P の 2 行目に誤りがあります。:このセクションにインスタンス名は指定できません]\a\n"},
      {2, kDefNoMemory, "[P の 2 行目に誤りがあります。:メモリが足りません]\a\n"},
      {2, kDefNeedMediaTypeName,
       "[P の 2 行目に誤りがあります。:メディアタイプ名を指定して下さい]\a\n"},
  };
  for (const ReportCase& c : cases) {
    testing::internal::CaptureStderr();
    reportDefinitionError("P", c.result, c.code);
    std::string got = testing::internal::GetCapturedStderr();
    // The Shift_JIS bytes go through the shell inside single quotes, so the path and the messages
    // must hold no single quote. iconv turns them into UTF-8, which lets the expected lines be
    // written readably.
    std::string cmd = "printf '%s' '" + got + "' | iconv -f CP932 -t UTF-8";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512] = {0};
    // One byte less than the buffer is read, so a converted report must fit in 511 bytes to be
    // compared whole.
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    pclose(p);
    EXPECT_EQ(std::string(buf, n), c.expected);
  }
}

TEST_F(ReadDefinitionTest, MessagesOfInternalCodesAreEmpty) {
  // EXPECT_STREQ tells a null pointer from an empty string, so these codes must give a real, empty
  // message.
  for (int code : {1, 2, 3, 13, -1}) EXPECT_STREQ(definitionErrorMessage(code), "") << code;
}

// Binding i of a file of many: the letters A to Z alone, then with SHIFT,
// CTRL, GRPH and SHIFT+CTRL.
struct NthBinding {
  const char* prefix;
  uint8_t modifiers;
  char letter;
};
NthBinding nthBinding(int i) {
  static const NthBinding kPrefixes[] = {
      {"", 0, 0}, {"\\", kShiftBit, 0}, {"^", kCtrlBit, 0}, {"@", kGrphBit, 0},
      {"\\^", kShiftBit | kCtrlBit, 0}};
  // i / 26 picks the prefix and i % 26 the letter: 27 is SHIFT with B, 129 is SHIFT+CTRL with Z.
  // There are five prefixes, so i must stay below 130.
  NthBinding b = kPrefixes[i / 26];
  b.letter = char('A' + i % 26);
  return b;
}

// n binding lines, binding i to Top when i is even and to Bottom when odd.
std::string bindingFile(int n) {
  std::string file = "[general]\n";
  for (int i = 0; i < n; ++i) {
    NthBinding b = nthBinding(i);
    // Binding 27, for example, is written as "1 \[B] Bottom". Since neighbours go to different
    // commands, a binding stored under the wrong key is noticed.
    file += std::string("1 ") + b.prefix + "[" + b.letter + "] " + (i % 2 ? "Bottom" : "Top") + "\n";
  }
  return file;
}

// The old bound of 40 is gone: a file of 60 bindings keeps every one; past
// 128 a binding is dropped without a word, as one was past the old bound.
TEST_F(ReadDefinitionTest, BindingsPastTheOldBoundAreKept) {
  struct {
    int lines, kept;
  } cases[] = {{40, 40}, {60, 60}, {128, 128}, {130, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    FreshConfiguration fresh;
    int code;
    // Lines past the limit are not faults, so even the file of 130 gives 0.
    EXPECT_EQ(read(bindingFile(c.lines), &code), 0);
    EXPECT_EQ(bindingCount(), c.kept);
    // Runs over the lines written, not just those kept, so the dropped ones are checked too: of
    // 130 lines, 128 and 129 (SHIFT+CTRL with Y and Z) must find no command.
    for (int i = 0; i < c.lines; ++i) {
      NthBinding b = nthBinding(i);
      // keyNumberForName takes a name as a string, so the letter needs a terminator.
      const char name[] = {b.letter, '\0'};
      int16_t expected = i >= c.kept ? kCmdNone : i % 2 ? kCmdBottom : kCmdTop;
      EXPECT_EQ(commandForKey(keyNumberForName(name), b.modifiers), expected) << i;
    }
  }
}

TEST_F(ReadDefinitionTest, ShippedFileReadsWholeAndKeepsItsPromises) {
  int code;
  std::string path = std::string(TABIRO_SOURCE_DIR) + "/dist/TABIRO.DEF";
  // The checks below make sense only for a file read whole, so a fault ends the test here and
  // shows its code.
  ASSERT_EQ(readDefinitionFile(path.c_str(), kSpecials, &code), 0) << code;
  // Every binding line of the file is kept: none refused, none past the bound.
  int bindingLines = 0;
  std::ifstream file(path, std::ios::binary);
  // Counts lines that begin with exactly "1 ". A binding line that is indented, or has its code in
  // hex, would be read but not counted, and the two numbers would then differ.
  for (std::string line; std::getline(file, line);) bindingLines += line.rfind("1 ", 0) == 0;
  // Guards the comparison below, which would also hold if the file had no bindings at all.
  EXPECT_GT(bindingLines, 0);
  EXPECT_EQ(bindingCount(), bindingLines);
  EXPECT_EQ(commandForKey(0x3F, 0), kCmdBottom);  // HELP, the terminal's End
  EXPECT_EQ(commandForKey(0x62, 0), kCmdHelp);  // F1
  EXPECT_EQ(commandForKey(0x32, kShiftBit), kCmdHelp);  // ? is SHIFT + /
  EXPECT_EQ(commandForKey(0x2A, 0), kCmdExecExternalViewer);  // [X], as the menu says
  // Key numbers 01h to 0Ah are the digits 1 to 9 and then 0; the shipped file must leave them
  // unbound.
  for (uint8_t digit = 0x01; digit <= 0x0A; ++digit)
    EXPECT_EQ(commandForKey(digit, 0), kCmdNone) << int(digit);
  EXPECT_EQ(httpsViaFetch(), 1);
  EXPECT_EQ(pageScrollAmount(), 0);  // a screenful at any height
  // Compares pointers: the extension must lead to the very entry in the table, not to one with the
  // same name.
  EXPECT_EQ(mediaTypeForExtension("htm"), findMediaType("text/html"));
  EXPECT_NE(findMediaType("image/png"), nullptr);
}

}  // namespace
