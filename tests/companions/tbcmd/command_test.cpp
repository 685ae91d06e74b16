/*
 * Sorts tbcmd argument vectors into a shell start, a built-in copy, another command line or an
 * error, and checks each verdict. A table of argument vectors runs through parseCommand and is
 * compared field by field. Two further tests probe the length limits, one through parseCommand and
 * one through splitCopyWords directly.
 */
#include "companions/tbcmd/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// source and destination are compared only in kCommandCopy rows; in the other rows they are
// filler.
struct Case {
  std::vector<const char*> args;  // after argv[0]
  CommandKind kind;
  const char* line;
  const char* source;
  const char* destination;
};

const Case kCases[] = {
    {{}, kCommandShell, "", "", ""},
    {{"/c", ""}, kCommandShell, "", "", ""},
    {{"/c"}, kCommandShell, "", "", ""},
    {{"/c", "copy /w/_TB_AA.AAA /home/u/a.htm"}, kCommandCopy,
     "copy /w/_TB_AA.AAA /home/u/a.htm", "/w/_TB_AA.AAA", "/home/u/a.htm"},
    {{"/C", "  COPY\ta  b "}, kCommandCopy, "  COPY\ta  b ", "a", "b"},
    {{"/c", "copy", "a", "b"}, kCommandCopy, "copy a b", "a", "b"},
    {{"/c", "copy \"my page.htm\" \"/tmp/x y/\""}, kCommandCopy,
     "copy \"my page.htm\" \"/tmp/x y/\"", "my page.htm", "/tmp/x y/"},
    {{"/c", "copy $(id)>x `id`;b"}, kCommandCopy, "copy $(id)>x `id`;b", "$(id)>x",
     "`id`;b"},
    {{"/c", "copy a"}, kCommandBad, "copy a", "", ""},
    {{"/c", "copy a b c"}, kCommandBad, "copy a b c", "", ""},
    {{"/c", "copy"}, kCommandBad, "copy", "", ""},
    {{"/c", "copyfile a b"}, kCommandLine, "copyfile a b", "", ""},
    {{"/c", "lv /w/_TB_AB.AAA"}, kCommandLine, "lv /w/_TB_AB.AAA", "", ""},
    {{"/k", "dir"}, kCommandBad, "", "", ""},
};

TEST(ParseCommand, PicksOutCopyAndKeepsOtherLinesWhole) {
  for (const Case& c : kCases) {
    // Laid out like main's argv: the closing null is present but not counted, so {"/c", "copy a"}
    // gives four entries and a count of 3.
    std::vector<char*> argv{const_cast<char*>("tbcmd")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    Command command;
    std::string shown = c.args.empty() ? "(none)" : c.args.back();
    // A malformed line still returns 0 and is told apart by kCommandBad; -1 is kept for a line
    // that does not fit.
    ASSERT_EQ(parseCommand(int(argv.size()) - 1, argv.data(), &command), 0) << shown;
    EXPECT_EQ(command.kind, c.kind) << shown;
    EXPECT_STREQ(command.line, c.line) << shown;
    if (c.kind != kCommandCopy) continue;
    EXPECT_STREQ(command.source, c.source) << shown;
    EXPECT_STREQ(command.destination, c.destination) << shown;
  }
}

TEST(ParseCommand, OverlongLineIsRefused) {
  // Five characters of "echo " plus one x per byte of the buffer, so the text is too long even
  // before its terminator.
  std::string line = "echo " + std::string(sizeof(Command{}.line), 'x');
  char* argv[] = {const_cast<char*>("tbcmd"), const_cast<char*>("/c"), line.data(), nullptr};
  Command command;
  EXPECT_EQ(parseCommand(3, argv, &command), -1);
}

TEST(SplitCopyWords, OverlongNameIsRefusedNotCut) {
  static char source[kCommandPathSize], destination[kCommandPathSize];
  // The size includes the terminating null: a name of kCommandPathSize characters must fail, and
  // one character less must fit.
  std::string words = std::string(kCommandPathSize, 'a') + " b";
  EXPECT_EQ(splitCopyWords(words.c_str(), source, destination), -1);
  words = std::string(kCommandPathSize - 1, 'a') + " b";
  EXPECT_EQ(splitCopyWords(words.c_str(), source, destination), 0);
}

}  // namespace
