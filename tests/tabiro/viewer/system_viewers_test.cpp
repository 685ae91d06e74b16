// The system's viewers: mailcap lines made safe for the shell, shipped
// viewers checked against the PATH, and the numbers the menu gives both.
#include "tabiro/viewer/system_viewers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "support/env_var.h"
#include "support/scratch_dir.h"
#include "tabiro/viewer/page.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

// Runs the line through popen and returns its standard output byte for byte. Appending by count
// keeps line ends and any NULs. The exit status is dropped, so a test that needs it calls system
// instead.
std::string shellOutput(const std::string& line) {
  FILE* shell = popen(line.c_str(), "r");
  if (!shell) return "(no shell)";
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, shell)) > 0;) out.append(buf, n);
  pclose(shell);
  return out;
}

struct LineCase {
  const char* command;
  const char* type;
  const char* output;  // null: none
  const char* line;    // null: refused
};

// The file is named either on the command line or on standard input: "less" has no %s and gets
// <'/w/f', and so does the entry whose only %s is escaped by a backslash. Quotes around %s stay
// balanced: '%s' becomes an empty pair, the quoted name and another empty pair, which the shell
// joins into one word. The line end before the closing parenthesis would also end a # comment in
// the command, so the parenthesis still counts.
TEST(ExpandMailcapCommand, CodesAndRedirections) {
  const LineCase cases[] = {
      {"view %s", nullptr, nullptr, "(view '/w/f'\n)"},
      {"view '%s'", nullptr, nullptr, "(view '''/w/f'''\n)"},
      {"view \"%s\"", nullptr, nullptr, "(view \"\"'/w/f'\"\"\n)"},
      {"view --type=%t %s", "image/png; q=1", nullptr, "(view --type='image/png' '/w/f'\n)"},
      {"iconv -f %{charset} %s", "text/x; charset=\"EUC-JP\"", nullptr,
       "(iconv -f 'EUC-JP' '/w/f'\n)"},
      {"iconv -f %{charset} %s", "text/x", nullptr, "(iconv -f '' '/w/f'\n)"},
      {"less", nullptr, nullptr, "(less\n) <'/w/f'"},
      {"pdftotext %s -", nullptr, "/w/out", "(pdftotext '/w/f' -\n) >'/w/out'"},
      {"a 100%% b\\%s c\\;d", nullptr, nullptr, "(a 100% b%s c;d\n) <'/w/f'"},
      {"view %n %s", nullptr, nullptr, nullptr},
      {"view %F", nullptr, nullptr, nullptr},
  };
  for (const LineCase& c : cases) {
    char out[256];
    bool made = expandMailcapCommand(c.command, "/w/f", c.type, c.output, out, sizeof out);
    EXPECT_EQ(made ? std::string(out) : "(refused)", c.line ? c.line : "(refused)") << c.command;
  }
  // Sixteen bytes cannot hold the quoted name, so the call must fail and leave an empty string; a
  // cut-off command must never be left where a caller could run it.
  char small[16];
  EXPECT_FALSE(expandMailcapCommand("view %s", "/a/long/file/name", nullptr, nullptr, small,
                                    sizeof small));
  EXPECT_STREQ(small, "");
}

// What a real shell makes of it: the file name reaches the program as one
// word, byte for byte, whatever quotes the entry put around %s, and
// nothing in it runs.
TEST(ExpandMailcapCommand, TheShellGetsTheExactFileName) {
  // The marker file appears only if the shell runs the touch hidden in a name. Between them the
  // names try to break out of no quotes, single quotes and double quotes; they are only strings,
  // and no such files are made.
  ScratchDir dir("mailcap_shell");
  std::string marker = dir.at("ran");
  std::string names[] = {dir.at("a b'c\"d"), dir.at("$(touch " + marker + ")"),
                         dir.at("`touch " + marker + "`;x"), dir.at("x'; touch " + marker + "; '"),
                         dir.at("x\"; touch " + marker + "; \""), dir.at("new\nline")};
  // The doubled percent signs come out as printf's own %s, so the program prints its argument
  // between brackets. The last entry has letters directly against the name, which must still join
  // it into one word.
  const char* commands[] = {"printf [%%s] %s", "printf [%%s] '%s'", "printf [%%s] \"%s\"",
                            "printf [%%s] x%sy"};
  for (const std::string& name : names)
    for (const char* command : commands) {
      char line[1024];
      ASSERT_TRUE(expandMailcapCommand(command, name.c_str(), nullptr, nullptr, line, sizeof line));
      std::string expected = std::string(command).find("x%sy") != std::string::npos
                                 ? "[x" + name + "y]" : "[" + name + "]";
      EXPECT_EQ(shellOutput(line), expected) << command << " " << name;
      EXPECT_FALSE(std::filesystem::exists(marker)) << command << " " << name;
    }
}

// The parentheses put both commands under the redirections; without them the output of echo would
// escape. The status is that of the last command, and 0 means the test passed.
TEST(ExpandMailcapTest, DropsOutputAndGivesTheStatus) {
  char line[256];
  ASSERT_TRUE(expandMailcapTest("echo noise; test -n %s", "/w/f", nullptr, line, sizeof line));
  EXPECT_EQ(std::string(line), "(echo noise; test -n '/w/f'\n) </dev/null >/dev/null 2>&1");
  EXPECT_EQ(shellOutput(line), "");
  EXPECT_EQ(system(line), 0);
  ASSERT_TRUE(expandMailcapTest("false", "/w/f", nullptr, line, sizeof line));
  EXPECT_NE(system(line), 0);
}

// The PATH is one directory with one executable file, so the result does not depend on what the
// host has installed. Only the first word is judged, after leading blanks: in "lha l %F | less"
// the missing program is lha, and less is not looked at. Whatever cannot be judged counts as
// found.
TEST(CommandProgramFound, ThePathDecidesForAPlainName) {
  ScratchDir dir("viewer_path");
  std::string tool = dir.write("mytool", "#!/bin/sh\n");
  chmod(tool.c_str(), 0755);
  dir.write("notexec", "");
  EnvVar path("PATH", dir.path.c_str());
  struct {
    const char* command;
    bool found;
    const char* missing;
  } cases[] = {
      {"mytool %F", true, ""},
      {"chafa %F && printf x", false, "chafa"},
      {"  lha l %F | less", false, "lha"},
      {"notexec %F", false, "notexec"},
      {"cd /tmp && chafa", true, ""},   // the shell's own word: judged no further
      {"read -r k", true, ""},
      {"/bin/sh -c x", true, ""},
      {"/no/such/viewer %F", false, "/no/such/viewer"},
      {"'chafa' %F", true, ""},        // quoted: not judged
      {"A=1 chafa", true, ""},
      {"(chafa)", true, ""},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    char missing[64] = "";
    EXPECT_EQ(commandProgramFound(c.command, missing, sizeof missing), c.found) << c.command;
    EXPECT_STREQ(missing, c.missing) << c.command;
  }
}

// The test= lines the menu ran, and which of them passed.
std::string testsRun;
// Takes the place of the shell when the menu runs test= lines. It looks for "passes" anywhere in
// the line because the word may arrive wrapped in redirections, and returns 0 for a pass as a
// shell would. The record is global because a free function cannot reach the fixture.
int fakeRun(const char* line) {
  testsRun += std::string(line) + "|";
  return std::string(line).find("passes") != std::string::npos ? 0 : 1;
}

class MenuChoicesTest : public ::testing::Test {
 protected:
  // The mailcap file must exist before MAILCAPS names it, hence the pointers filled in here. With
  // the PATH set to the scratch directory, a shipped viewer is found only if a test writes it
  // there.
  MenuChoicesTest() {
    mailcap = dir.write("mailcap",
                        "image/png; first %s; test=passes\n"
                        "image/png; never %s; test=fails\n"
                        "image/*; second %s; copiousoutput\n"
                        "image/png; third %s\n");
    list = std::make_unique<EnvVar>("MAILCAPS", mailcap.c_str());
    pathVar = std::make_unique<EnvVar>("PATH", dir.path.c_str());
    testsRun.clear();
  }
  // Each slot's strings start at 10 * slot, with the label first and the command two places on.
  // They are heap copies owned by the fixture, so the old ones are freed first; a slot not yet set
  // holds null, which free accepts.
  void setViewer(int slot, const char* label, const char* command) {
    free(type.strings[10 * slot]);
    free(type.strings[10 * slot + 2]);
    type.strings[10 * slot] = label ? strdup(label) : nullptr;
    type.strings[10 * slot + 2] = command ? strdup(command) : nullptr;
  }
  Page page() {
    Page p{};
    p.kind = kOtherPage;
    p.mediaType = &type;
    p.contentPath = "/w/f";
    p.typeName = "image/png";
    return p;
  }
  // Writes the slots as one string, a blank after each: "-" for none, "S" for a shipped viewer
  // that can run, "x:" and the program for one that is missing, "M:" and the command for a mailcap
  // entry.
  std::string kinds(const MenuChoices& c) {
    std::string out;
    for (int k = 1; k <= kViewerSlots; ++k) {
      const MenuChoice& m = c.slot[k];
      out += m.kind == ChoiceKind::kNone      ? "-"
             : m.kind == ChoiceKind::kShipped ? (m.missing ? std::string("x:") + m.program : "S")
                                              : std::string("M:") + c.entries[m.entry].command;
      out += " ";
    }
    return out;
  }
  ~MenuChoicesTest() override {
    for (char*& s : type.strings) free(s);
  }
  FreshBrowser state;
  ScratchDir dir{"menu_choices"};
  std::string mailcap;
  std::unique_ptr<EnvVar> list, pathVar;
  MediaType type{};
};

TEST_F(MenuChoicesTest, MailcapFillsTheFreeNumbersWhenNoShippedViewerCanRun) {
  MenuChoices c;
  menuChoices(page(), fakeRun, &c);
  EXPECT_EQ(kinds(c), "M:first %s M:second %s M:third %s - - - ");
  EXPECT_NE(testsRun.find("passes"), std::string::npos);
  EXPECT_NE(testsRun.find("fails"), std::string::npos);
  // Index 1 is the second entry that passed: the one whose test failed takes no place in the list.
  EXPECT_TRUE(c.entries[1].copiousOutput);

  // A missing viewer keeps its number, so the mailcap entries go around it to 1, 3 and 4.
  setViewer(2, "terminal", "chafa %F");  // not on this PATH
  menuChoices(page(), fakeRun, &c);
  EXPECT_EQ(kinds(c), "M:first %s x:chafa M:second %s M:third %s - - ");

  std::string viewer = dir.write("myviewer", "#!/bin/sh\n");
  chmod(viewer.c_str(), 0755);
  setViewer(4, "mine", "myviewer %F");  // a viewer that can run: no mailcap then
  // Cleared so that the empty record below proves that no test= line is run once a shipped viewer
  // can be used.
  testsRun.clear();
  menuChoices(page(), fakeRun, &c);
  EXPECT_EQ(kinds(c), "- x:chafa - S - - ");
  EXPECT_EQ(testsRun, "");
}

TEST_F(MenuChoicesTest, NothingFromMailcapWithoutATypeOrAFile) {
  MenuChoices c;
  Page p = page();
  p.typeName = nullptr;
  menuChoices(p, fakeRun, &c);
  EXPECT_EQ(kinds(c), "- - - - - - ");
  // A fresh page has its type again, so now only the file is lacking.
  p = page();
  p.contentPath = nullptr;
  menuChoices(p, fakeRun, &c);
  EXPECT_EQ(kinds(c), "- - - - - - ");
}

}  // namespace
