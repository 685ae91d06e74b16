#include "companions/moji/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(Options, ReadsTheBrowsersOneArgument) {
  MojiOptions o;
  std::string err;
  ASSERT_EQ(parseOptions({"/O0 /G0 /Q0 /W60", "/tmp/w/__HTML__.HTM"}, &o, &err), 0) << err;
  EXPECT_EQ(o.output, OutputCode::ShiftJis);
  EXPECT_EQ(o.ruling, 0);
  EXPECT_FALSE(o.quiet);
  EXPECT_EQ(o.width, 60u);
  EXPECT_EQ(o.input, "/tmp/w/__HTML__.HTM");
  // A single blank (an empty setting) is no option at all.
  ASSERT_EQ(parseOptions({" ", "p.htm"}, &o, &err), 0);
  EXPECT_EQ(o.ruling, 3);
  EXPECT_EQ(o.width, 79u);
  EXPECT_EQ(o.ambiguousWidth, 1);
}

// A UTF-8 terminal's rendering: the code, how it draws ambiguous
// characters, and its whole width.
TEST(Options, ReadsTheUtf8TerminalsOptions) {
  MojiOptions o;
  std::string err;
  ASSERT_EQ(parseOptions({"/O2 /M2 /W1024", "p.htm"}, &o, &err), 0) << err;
  EXPECT_EQ(o.output, OutputCode::Utf8);
  EXPECT_EQ(layoutCode(o), TextCode::kUtf8);
  EXPECT_EQ(o.ambiguousWidth, 2);
  EXPECT_EQ(o.width, 1024u);
  // EUC-JP is Shift_JIS's layout, converted.
  ASSERT_EQ(parseOptions({"/O1 /M2", "p.htm"}, &o, &err), 0) << err;
  EXPECT_EQ(layoutCode(o), TextCode::kShiftJis);
}

// An argument that starts with the base URL or the edits file is that
// option whole: blanks in it need no quoting. Inside another argument
// they end at a blank.
TEST(Options, BaseAndEditsTakeTheirWholeArgument) {
  MojiOptions o;
  std::string err;
  ASSERT_EQ(parseOptions({"/O0 /A /F /S", "/Bhttp://h/a b?c=1 2", "/V/tmp/w d/edits", "/tmp/p.htm"}, &o, &err), 0) << err;
  EXPECT_TRUE(o.attributes);
  EXPECT_TRUE(o.anchors);
  EXPECT_TRUE(o.forms);
  EXPECT_EQ(o.base, "http://h/a b?c=1 2");
  EXPECT_EQ(o.edits, "/tmp/w d/edits");
  EXPECT_EQ(o.input, "/tmp/p.htm");
  ASSERT_EQ(parseOptions({"/F /bhttp://h/x /A", "p.htm"}, &o, &err), 0) << err;
  EXPECT_EQ(o.base, "http://h/x");
  EXPECT_TRUE(o.anchors);
  // As the last argument it is the page.
  ASSERT_EQ(parseOptions({"/A", "/Bin/page.htm"}, &o, &err), 0) << err;
  EXPECT_EQ(o.input, "/Bin/page.htm");
  EXPECT_EQ(o.base, "");
}

// A URL too long for an argument comes in a file: its first line is the
// base; a file that cannot be read is a mistake said, not an empty base.
TEST(Options, TheBaseFromAFile) {
  char dir[] = "/tmp/moji-options-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/the base", url = "http://h/f?q=" + std::string(200000, 'q');
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs((url + "\nnot the URL\n").c_str(), f);
  fclose(f);
  MojiOptions o;
  std::string err;
  ASSERT_EQ(parseOptions({"/A /F", "/U" + path, "p.htm"}, &o, &err), 0) << err;
  EXPECT_EQ(o.baseFile, path);
  ASSERT_EQ(readBaseFile(&o, &err), 0) << err;
  EXPECT_EQ(o.base, url);
  MojiOptions none;
  EXPECT_EQ(readBaseFile(&none, &err), 0);  // no /U: nothing to read
  EXPECT_EQ(none.base, "");
  MojiOptions missing;
  ASSERT_EQ(parseOptions({"/U" + std::string(dir) + "/gone", "p.htm"}, &missing, &err), 0) << err;
  EXPECT_EQ(readBaseFile(&missing, &err), -1);
  EXPECT_NE(err.find("/gone"), std::string::npos) << err;
  unlink(path.c_str());
  rmdir(dir);
}

TEST(Options, RefusesWhatItDoesNotKnow) {
  MojiOptions o;
  std::string err;
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"/G2", "p"}, {"/W19", "p"}, {"/W1025", "p"}, {"/O3", "p"}, {"/M0", "p"}, {"/M3", "p"}, {"/M", "p"}, {"/Z", "p"}, {"a", "p"}, {"/G0"}, {}, {"/B", "p"}, {"/U", "p"}, {"/V", "p"}, {"/A1", "p"}, {"/S2", "p"}})
    EXPECT_EQ(parseOptions(args, &o, &err), -1) << (args.empty() ? "" : args[0]);
  // A page path that starts with a slash is the page.
  EXPECT_EQ(parseOptions({"/W40", "/tmp/x9/page.htm"}, &o, &err), 0);
  EXPECT_EQ(o.input, "/tmp/x9/page.htm");
}

}  // namespace
