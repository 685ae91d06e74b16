/*
 * Checks the mailcap reader at two levels: readMailcapLine judges one line against a wanted type,
 * and findMailcapEntries searches whole files. The line tests pass literal text and compare the
 * fields of the filled entry. The file tests write scratch files, point MAILCAPS or HOME at them
 * and expect matches in file order; the EnvVar objects must stay in scope for as long as the
 * searches run.
 */
#include "tabiro/config/mailcap.h"

#include <gtest/gtest.h>

#include <string>

#include "support/env_var.h"
#include "support/scratch_dir.h"

namespace {

// With entry false the fields from command on are not compared, so such rows leave them blank.
struct LineCase {
  const char* line;
  const char* type;
  bool entry;
  const char* command;
  const char* test;
  const char* description;
  bool copious;
};

TEST(MailcapLine, EntriesThatApplyToTheType) {
  const LineCase cases[] = {
      {"image/png; display %s", "image/png", true, "display %s", "", "", false},
      {"IMAGE/PNG ;  display %s  ", "image/png; q=1", true, "display %s", "", "", false},
      {"image/*; viewer %s", "image/png", true, "viewer %s", "", "", false},
      {"image; viewer %s", "image/gif", true, "viewer %s", "", "", false},
      {"image/*; viewer %s", "imagex/png", false, "", "", "", false},
      {"image/gif; gifview %s", "image/png", false, "", "", "", false},
      {"image/png", "image/png", false, "", "", "", false},
      {"image/png;", "image/png", false, "", "", "", false},
      {"# image/png; display %s", "image/png", false, "", "", "", false},
      {"   ", "image/png", false, "", "", "", false},
      {"application/pdf; pdftotext %s -; copiousoutput; description=PDF as text", "application/pdf",
       true, "pdftotext %s -", "", "PDF as text", true},
      {"application/pdf; evince %s; test=test -n \"$DISPLAY\"; needsterminal", "application/pdf",
       true, "evince %s", "test -n \"$DISPLAY\"", "", false},
      {"text/x-a; a \\; b %s; Description = with \\; in it", "text/x-a", true, "a \\; b %s", "",
       "with \\; in it", false},
      {"text/x-a; run %s; CopiousOutput", "text/x-a", true, "run %s", "", "", true},
  };
  for (const LineCase& c : cases) {
    MailcapEntry e;
    ASSERT_EQ(readMailcapLine(c.line, c.type, &e), c.entry) << c.line;
    if (!c.entry) continue;
    EXPECT_STREQ(e.command, c.command) << c.line;
    EXPECT_STREQ(e.test, c.test) << c.line;
    EXPECT_STREQ(e.description, c.description) << c.line;
    EXPECT_EQ(e.copiousOutput, c.copious) << c.line;
  }
}

// A command too long for its field is left out: a cut command would run
// something else.
TEST(MailcapLine, ACommandTooLongIsNoEntry) {
  MailcapEntry e;
  // The field also holds the terminator, so kMailcapCommandField - 1 characters are the longest
  // command that fits.
  std::string fits = "a/b; " + std::string(kMailcapCommandField - 1, 'x');
  EXPECT_TRUE(readMailcapLine(fits.c_str(), "a/b", &e));
  std::string over = "a/b; " + std::string(kMailcapCommandField, 'x');
  EXPECT_FALSE(readMailcapLine(over.c_str(), "a/b", &e));
  // The test command has the same bound. Here "run" fits, yet the whole entry goes: without its
  // test it would apply where it should not.
  std::string longTest = "a/b; run; test=" + std::string(kMailcapCommandField, 'x');
  EXPECT_FALSE(readMailcapLine(longTest.c_str(), "a/b", &e));
}

TEST(MailcapFiles, MailcapsInOrderWithContinuedLines) {
  ScratchDir dir("mailcap");
  // The last entry spans three physical lines joined by backslashes, and the flag on the third
  // must still reach it. The comment line ends in CR LF, the others in LF alone.
  std::string first = dir.write("first", "# mine\r\nimage/png; first %s\n"
                                         "image/*; \\\n  wide %s; \\\n  copiousoutput\n");
  std::string second = dir.write("second", "image/png; second %s\n");
  EnvVar list("MAILCAPS", (first + ":" + dir.at("missing") + ":" + second).c_str());
  MailcapEntry found[4];
  ASSERT_EQ(findMailcapEntries("image/png", found, 4), 3);
  EXPECT_STREQ(found[0].command, "first %s");
  EXPECT_STREQ(found[1].command, "wide %s");
  EXPECT_TRUE(found[1].copiousOutput);
  EXPECT_STREQ(found[2].command, "second %s");
  // The answer counts the entries stored, not the matches that exist: room for one gives 1
  // although three match.
  EXPECT_EQ(findMailcapEntries("image/png", found, 1), 1);
  EXPECT_EQ(findMailcapEntries("text/plain", found, 4), 0);
}

TEST(MailcapFiles, HomesMailcapWithoutMailcaps) {
  ScratchDir dir("mailcap_home");
  dir.write(".mailcap", "application/x-t; from-home %s\n");
  EnvVar list("MAILCAPS", nullptr), home("HOME", dir.path.c_str());
  MailcapEntry found[2];
  // Only a lower bound is checked, so further matches may follow, but the one from HOME has to
  // come first.
  ASSERT_GE(findMailcapEntries("application/x-t", found, 2), 1);
  EXPECT_STREQ(found[0].command, "from-home %s");
}

}  // namespace
