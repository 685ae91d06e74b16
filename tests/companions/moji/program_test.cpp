// The program as the browser runs it: arguments, files, messages, status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>

#include "companions/moji/moji_check_helper.h"
#include "support/scratch_dir.h"

namespace {

struct Outcome {
  int status;
  std::string err;
};

class Program : public ::testing::Test {
 protected:
  ScratchDir scratch_{"moji_test"};
  std::string dir;
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir = scratch_.path;
  }
  void TearDown() override { chmod(dir.c_str(), 0700); }  // so it can be removed
  void write(const std::string& name, const std::string& data) {
    std::ofstream(dir + "/" + name, std::ios::binary) << data;
  }
  // env: shell words in front of the command (NAME=value ...).
  Outcome run(const std::string& args, const std::string& env = "") {
    std::string errFile = dir + "/stderr";
    std::string cmd = env + std::string(TABIRO_BIN_DIR) + "/moji " + args + " 2>'" + errFile + "' >/dev/null";
    int st = std::system(cmd.c_str());
    std::string err = readFile(errFile);
    unlink(errFile.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, err};
  }
  bool exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
};

TEST_F(Program, WritesTheRenderingBesideThePage) {
  write("__HTML__.HTM", "<title>Top page</title><p>#0&gt;<a href=x>Hello</a>");
  Outcome r = run("'/O0 /G3 /Q1' " + dir + "/__HTML__.HTM");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dir + "/__HTML__.TXT"), "TITLE : Top page\n\n#0>Hello\n");
}

TEST_F(Program, OptionsMaySpreadOverArgumentsAndAPageNeedNotBeLast) {
  write("p.htm", "<table border=1><tr><td>a</td><td>b</td></tr></table>");
  EXPECT_EQ(run("/G0 /W40 ' ' " + dir + "/p.htm").status, 0);
  EXPECT_EQ(readFile(dir + "/__HTML__.TXT"), "+-+-+\n|a|b|\n+-+-+\n");
  // The output name does not depend on the page's, so this run must replace the +-+ rendering
  // above, which has no box-drawing corner.
  EXPECT_EQ(run("/O2 " + dir + "/p.htm").status, 0);
  EXPECT_NE(readFile(dir + "/__HTML__.TXT").find("\xE2\x94\x8C"), std::string::npos);  // ┌ in UTF-8
}

// Each output code as the file gets it: UTF-8 laid out in its own code,
// every character kept; EUC-JP the Shift_JIS layout converted.
TEST_F(Program, WritesEachOutputCode) {
  write("p.htm", "<meta charset=utf-8><title>제목</title><p>日本語 café 한국어 😀");
  const struct {
    const char* options;
    std::string expected;
  } cases[] = {
      {"/O2", "TITLE : 제목\n\n日本語 café 한국어 😀\n"},
      {"/O2 /M2", "TITLE : 제목\n\n日本語 café 한국어 😀\n"},
      {"/O0", "TITLE : \x81\xac\x81\xac\n\n\x93\xfa\x96\x7b\x8c\xea cafe \x81\xac\x81\xac\x81\xac \x81\xac\n"},
      {"/O1", "TITLE : \xa2\xae\xa2\xae\n\n\xc6\xfc\xcb\xdc\xb8\xec cafe \xa2\xae\xa2\xae\xa2\xae \xa2\xae\n"},
  };
  for (const auto& c : cases) {
    Outcome r = run(std::string("'") + c.options + "' " + dir + "/p.htm");
    EXPECT_EQ(r.status, 0) << c.options << ": " << r.err;
    EXPECT_EQ(readFile(dir + "/__HTML__.TXT"), c.expected) << c.options;
  }
}

struct BadCase {
  const char* name;
  const char* args;  // {} stands for the directory
  int status;
  const char* message;  // part of the one-line message
};

TEST_F(Program, BadInputGivesOneLineAndNoRendering) {
  write("bin.htm", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  write("ok.htm", "<p>fine");
  write("huge.htm", "<p>");
  ASSERT_EQ(truncate((dir + "/huge.htm").c_str(), (off_t{256} << 20) + 1), 0);  // sparse
  ASSERT_EQ(mkfifo((dir + "/fifo.htm").c_str(), 0600), 0);
  write("__HTML__.TXT", "stale rendering of the previous page\n");
  const BadCase cases[] = {
      {"missing file", "{}/none.htm", 1, "No such file"},
      {"binary data", "{}/bin.htm", 1, "binary data"},
      {"a directory", "{}", 1, "is a directory"},
      {"past what is laid out", "{}/huge.htm", 1, "larger than 256 MB"},
      {"a FIFO with no writer", "{}/fifo.htm", 1, "not a regular file"},
      {"bad option", "/X9 {}/ok.htm", 2, "bad option /X9"},
      {"width out of range", "/W2000 {}/ok.htm", 2, "bad option /W2000"},
      {"no page", "/G0", 2, "no page"},
  };
  for (const BadCase& c : cases) {
    std::string args = c.args;
    for (size_t at; (at = args.find("{}")) != std::string::npos;) args.replace(at, 2, dir);
    Outcome r = run(args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    if (c.status == 1) {
      EXPECT_FALSE(exists("__HTML__.TXT")) << c.name;
    }
  }
}

TEST_F(Program, UnwritableDirectoryFailsCleanly) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  write("p.htm", "<p>x");
  chmod(dir.c_str(), 0500);
  Outcome r = run(dir + "/p.htm");
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("__HTML__.TXT"), std::string::npos) << r.err;
  EXPECT_FALSE(exists("__HTML__.TXT"));
}

// Also for root: the rendering's name is taken by a directory.
TEST_F(Program, FailedWriteLeavesNoTemporaryFile) {
  write("p.htm", "<p>x");
  ASSERT_EQ(mkdir((dir + "/__HTML__.TXT").c_str(), 0700), 0);
  Outcome r = run(dir + "/p.htm");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("__HTML__.TXT"), std::string::npos) << r.err;
  // The shell creates the file ls before the command runs, so it appears in its own listing. A
  // temporary file left by moji would add a line.
  std::system(("ls '" + dir + "' > '" + dir + "/ls'").c_str());
  EXPECT_EQ(readFile(dir + "/ls"), "__HTML__.TXT\nls\np.htm\n");
}

TEST_F(Program, AnchorsFileBesideTheRenderingWhenAsked) {
  write("p.htm", "<h1 id=top>Top</h1>");
  // Left over from an earlier page: a run without /A must remove it, not merely leave it
  // unwritten.
  write("__ANCH__", "9 stale\n");
  EXPECT_EQ(run(dir + "/p.htm").status, 0);
  EXPECT_FALSE(exists("__ANCH__")) << "a stale anchors file stays";
  EXPECT_EQ(run("'/G0 /A' " + dir + "/p.htm").status, 0);
  EXPECT_EQ(readFile(dir + "/__ANCH__"), "0 top\n");
}

// The runs of the attributes file are in display columns whatever the
// output code: Shift_JIS and EUC-JP (its layout) count "日" and "α" two,
// UTF-8 "日" two (three bytes) and "α" as /M says (two bytes).
TEST_F(Program, AttributesFileInDisplayColumnsOfEachOutput) {
  write("p.htm", "<meta charset=utf-8><p>\xE6\x97\xA5\xCE\xB1<b>x</b> #0&gt;<a href=y>y</a>");
  struct { const char* options; const char* attributes; } cases[] = {
      {"/S", "0 4 5 strong\n0 6 10 link 0\n"},
      {"'/O1 /S'", "0 4 5 strong\n0 6 10 link 0\n"},
      {"'/O2 /S'", "0 3 4 strong\n0 5 9 link 0\n"},
      {"'/O2 /M2 /S'", "0 4 5 strong\n0 6 10 link 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    write("__ATTR__", "9 0 1 stale\n");
    EXPECT_EQ(run(std::string(c.options) + " " + dir + "/p.htm").status, 0);
    EXPECT_EQ(readFile(dir + "/__ATTR__"), c.attributes);
  }
  write("__ATTR__", "9 0 1 stale\n");
  EXPECT_EQ(run(dir + "/p.htm").status, 0);
  EXPECT_FALSE(exists("__ATTR__")) << "a stale attributes file stays";
}

// The set the page was read in, beside either side file only.
TEST_F(Program, CharsetFileWithEitherSideFile) {
  // cset is the exact content expected. Null accepts any name that ends its line and is not the
  // stale one; the empty string means nothing may remain when neither /A nor /F is given.
  struct { const char* page; const char* options; const char* cset; } cases[] = {
      {"<meta charset=euc-jp><p>x", "/A", "EUC-JP-MS\n"},
      {"\xEF\xBB\xBF<p>\xE3\x81\x82", "/F", "UTF-8\n"},
      {"<p>x", "'/A /F'", nullptr},  // whatever the guess, a name
      {"<meta charset=euc-jp><p>x", "/G0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    write("p.htm", c.page);
    write("__CSET__", "stale\n");
    EXPECT_EQ(run(std::string(c.options) + " " + dir + "/p.htm").status, 0);
    std::string got = readFile(dir + "/__CSET__");
    if (c.cset) { EXPECT_EQ(got, c.cset); }
    else EXPECT_TRUE(got.size() > 1 && got.back() == '\n' && got.find("stale") == std::string::npos) << got;
  }
}

// Everything or nothing: a side file that cannot be written takes the
// rendering with it.
TEST_F(Program, FailedSideFileLeavesNoRendering) {
  write("p.htm", "<p id=x>x");
  // A directory under the side file's name makes the write fail for root too, whom permission bits
  // would not stop.
  ASSERT_EQ(mkdir((dir + "/__ANCH__").c_str(), 0700), 0);
  Outcome r = run("/A " + dir + "/p.htm");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("__ANCH__"), std::string::npos) << r.err;
  std::system(("ls '" + dir + "' > '" + dir + "/ls'").c_str());
  EXPECT_EQ(readFile(dir + "/ls"), "__ANCH__\nls\np.htm\n");
}

// As the browser shows a form again: base and edits as arguments of
// their own, their blanks kept.
TEST_F(Program, FormsFileAndEditsAsTheBrowserPassesThem) {
  write("p.htm", "<form action=go><input name=q value=old></form>");
  write("my edits", "0 value=new\n");
  // Only the first argument is a group of options to be split at its blank; the blanks in the /B
  // URL and the /V path belong to the values.
  Outcome r = run("'/Q1 /F' '/Bhttp://h/a b/p.htm' '/V" + dir + "/my edits' " + dir + "/p.htm");
  EXPECT_EQ(r.status, 0) << r.err;
  // The edit changes what control 0 shows, while the forms file below still gives the page's own
  // value, old.
  EXPECT_EQ(readFile(dir + "/__HTML__.TXT"), "{0}[new_________________]\n");
  EXPECT_EQ(readFile(dir + "/__FORM__"),
            "form 0 action=http://h/a%20b/go method=get enctype=application/x-www-form-urlencoded accept-charset= "
            "charset=UTF-8\ncontrol 0 form=0 type=text name=q value=old checked=0 disabled=0 readonly=0 multiple=0\n");
}

TEST_F(Program, BadEditsGiveOneLineAndNoRendering) {
  write("p.htm", "<form><input name=q></form>");
  write("edits", "3 value=x\n");
  const BadCase cases[] = {
      {"edits file missing", "'/V{}/none' {}/p.htm", 1, "none: No such file"},
      {"edit for no control", "'/V{}/edits' {}/p.htm", 1, "no control 3"},
  };
  for (const BadCase& c : cases) {
    std::string args = c.args;
    for (size_t at; (at = args.find("{}")) != std::string::npos;) args.replace(at, 2, dir);
    Outcome r = run(args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(exists("__HTML__.TXT")) << c.name;
  }
}

// With the real link extractor in front: the refresh line shows the mark
// it put before the META, and that mark's link line is the URL moji names.
TEST_F(Program, RefreshLineCarriesTheExtractorsMark) {
  write("page.htm", "<head><title>T</title><meta http-equiv=refresh content=\"0; url=../next.htm\"></head>"
                    "<p><a href=a.htm>a</a>");
  // The order tells tagsift which page to read, its URL, and where to put the marked page
  // __HTML__.HTM that moji reads next.
  write("order", "Target: " + dir + "/page.htm\nBase-URI: http://h/d/e/page.htm\nOutput-Path: " + dir + "/\n");
  std::string sift = std::string(TABIRO_BIN_DIR) + "/tagsift @'" + dir + "/order' >/dev/null 2>&1";
  ASSERT_EQ(std::system(sift.c_str()), 0);
  Outcome r = run("/F /Bhttp://h/d/e/page.htm " + dir + "/__HTML__.HTM");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(toUtf8(readFile(dir + "/__HTML__.TXT")), "TITLE : T\n\n[再読込 →] #0>http://h/d/next.htm\n\n#1>a\n");
  // The first 22 bytes are the whole first line, with a blank in place of the colon, its line end,
  // and the h that starts the next line.
  EXPECT_EQ(readFile(dir + "/__LINK__").substr(0, 22), "http //h/d/next.htm\r\nh");
  EXPECT_EQ(readFile(dir + "/__FORM__"), "refresh 0 url=http://h/d/next.htm\n");
}

// Under the memory bound (TABIRO_FREE_MEMORY, here its least, 16 MB) a
// page of many cells, one of blank lines in a pre and a long text are
// shown up to where they fit, with the note after them; without the
// setting the same page of cells is shown whole.
TEST_F(Program, PagesPastTheMemoryBoundShowTheirStartWithANote) {
  std::string cells = "<table>", blank = "<pre>", words = "<p>";
  for (int i = 0; i < 100000; ++i) cells += "<tr><td>x<td>y";
  cells += "<tr><td>LAST<td>ROW</table>";
  blank.append(3u << 20, '\n');
  for (int i = 0; i < 600000; ++i) words += "word ";
  words += "LAST";
  write("cells.htm", cells);
  write("blank.htm", blank + "</pre><p>AFTER");
  write("words.htm", words);
  const std::string note = "[ページが大きすぎるので、メモリの上限 (16 MB) に収まるここまでを表示しました]\n";
  struct {
    const char* what;
    const char* memory;  // TABIRO_FREE_MEMORY, or null for none
    const char* page;
    const char* starts;  // how the rendering starts
    bool cut;
  } cases[] = {
      {"many cells", "16777216", "cells.htm", "x ", true},
      {"a setting below the least", "1000", "cells.htm", "x ", true},
      {"blank lines in a pre", "16777216", "blank.htm", "", true},
      {"a long text", "16777216", "words.htm", "word word", true},
      {"many cells without the setting", nullptr, "cells.htm", "x ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string env = c.memory ? std::string("TABIRO_FREE_MEMORY=") + c.memory + " " : "env -u TABIRO_FREE_MEMORY ";
    Outcome r = run("'/O0 /G3 /Q1' " + dir + "/" + c.page, env);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = toUtf8(readFile(dir + "/__HTML__.TXT"));
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 80);
    bool noted = text.size() >= note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0;
    EXPECT_EQ(noted, c.cut) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_EQ(text.find("LAST") != std::string::npos || text.find("AFTER") != std::string::npos, !c.cut);
  }
}

// With the real link extractor in front: a tag written in a title or a
// text area is their text, shown as written, and neither numbered nor
// listed, so the numbers of the links after it still match the list.
TEST_F(Program, TagsInATitleOrATextAreaAreText) {
  struct {
    const char* what;
    const char* body;
    const char* shown;
  } cases[] = {
      {"title", "<title></A><A HREF=\"file:///etc/passwd\">Click</title>",
       "TITLE : </A><A HREF=\"file:///etc/passwd\">Click\n"},
      {"text area", "<form><textarea name=t><a href=x.htm>in</a></textarea></form>", "[<a href=x.htm>in</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("page.htm", std::string(c.body) + "<p><a href=a.htm>a</a>");
    write("order", "Target: " + dir + "/page.htm\nBase-URI: http://h/d/e/page.htm\nOutput-Path: " + dir + "/\n");
    std::string sift = std::string(TABIRO_BIN_DIR) + "/tagsift @'" + dir + "/order' >/dev/null 2>&1";
    ASSERT_EQ(std::system(sift.c_str()), 0);
    Outcome r = run("/F /Bhttp://h/d/e/page.htm " + dir + "/__HTML__.HTM");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = readFile(dir + "/__HTML__.TXT");
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_NE(text.find("\n#0>a\n"), std::string::npos) << text;
    EXPECT_EQ(readFile(dir + "/__LINK__"), "http //h/d/e/a.htm\r\n");
  }
}

// With the real link extractor in front, a page of more links than 16
// bits count: the marks past 65,535 are marks, not page text, so their
// links are painted as links (the attributes' link runs), down to the last.
TEST_F(Program, MarksPast16BitsAreLinksToTheLast) {
  constexpr int kLinks = 70000;
  std::string page = "<meta charset=utf-8><body>";
  for (int i = 0; i < kLinks; ++i) page += "<a href=l" + std::to_string(i) + ".htm>" + std::to_string(i) + "</a><br>";
  page += "<p><a href=last.htm>最後</a>";
  write("page.htm", page);
  write("order", "Target: " + dir + "/page.htm\nBase-URI: http://h/page.htm\nOutput-Path: " + dir + "/\n");
  std::string sift = std::string(TABIRO_BIN_DIR) + "/tagsift @'" + dir + "/order' >/dev/null 2>&1";
  ASSERT_EQ(std::system(sift.c_str()), 0);
  Outcome r = run("/S " + dir + "/__HTML__.HTM");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string text = toUtf8(readFile(dir + "/__HTML__.TXT"));
  const std::string end = "#69999>69999\n\n#70000>最後\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  std::string attributes = readFile(dir + "/__ATTR__");
  for (const char* run : {"\n65535 0 12 link 65535\n", "\n65536 0 12 link 65536\n", "\n69999 0 12 link 69999\n"})
    EXPECT_NE(attributes.find(run), std::string::npos) << run;
  const std::string last = "\n70001 0 11 link 70000\n";
  EXPECT_EQ(attributes.substr(attributes.size() - last.size()), last);
}

// Markup held in an iframe is parsed on its own and the parse given up
// after it, so the next one's nodes may take the same addresses: none of
// them may pass for content the one before moved out of a table. The
// sanitized allocator holds freed memory back, so it is told here to hand
// it out again at once, as the release build's does.
TEST_F(Program, HeldMarkupAfterAnotherWithATableIsShownWhole) {
  constexpr int kPieces = 4;
  std::string page, expected;
  for (int i = 0; i < kPieces; ++i) {
    std::string word = "word" + std::to_string(i);
    page += "<iframe><table>moved<tr><td>cell</table></iframe><iframe><p>" + word + "</iframe>";
    expected += std::string(i ? "\n" : "") + "moved\ncell\n\n" + word + "\n";
  }
  write("p.htm", page);
  Outcome r = run("/O2 /Q1 " + dir + "/p.htm",
                  "ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0\" ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir + "/__HTML__.TXT"), expected);
}

TEST_F(Program, HelpListsTheOptions) {
  std::string out = dir + "/out";
  int st = std::system((std::string(TABIRO_BIN_DIR) + "/moji /? >'" + out + "'").c_str());
  EXPECT_EQ(WEXITSTATUS(st), 0);
  std::string text = readFile(out);
  for (const char* o : {"/O0", "/G3", "/G0", "/Q1", "/Wn", "/A", "/F", "/S", "/BURL", "/VFILE"}) EXPECT_NE(text.find(o), std::string::npos) << o;
}

}  // namespace
