// The built program: command line, order file, messages, outputs and exit
// status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "platform/limits.h"
#include "platform/work_names.h"
#include "support/long_path.h"
#include "support/sjis.h"
#include "tagsift/run_helper.h"

namespace {

using std::string;

const string kUsage = sjis(
    "TAGSIFT v0.2d  for MS-DOS/PC-Engine\n\n"
    "書式： TAGSIFT file base-url\n"
    "       TAGSIFT @orderfile\n");
const string kDone = sjis("[完了]\n");

// The base must be given as the program shows it, already cut after its last slash, or empty when
// none was named.
string progress(const string& target, const string& base) {
  return sjis("[解析対象] ") + target + "\n[BaseURI] " + base + "\n";
}
// Messages end with a bell character and then the line end, so both are part of every exact
// comparison of the error output.
string message(const string& text) { return "[" + text + "]\a\n"; }
string openFailed(const string& path) {
  return message(path + sjis(" がオープンできません。"));
}
// The offending line itself follows this message without a line end, so the tests append it and
// then the next output directly.
string badLine(const string& path) {
  return message(path + sjis(" 内の以下の行が不適当です。"));
}
const string kNoMemory = message(sjis("メモリが足りません。"));
const string kNoTarget = message(sjis("解析対象を指定してください。"));
string cannotRead(const string& target) {
  return message(target + sjis(" が読み込めません"));
}

// Two relative links: a quoted one with a fragment, and an unquoted one that climbs a directory.
// Together they show resolving, fragment removal and both kinds of mark.
const string kPage = "<a href=\"x.html#n\">x</a><img src=../i.gif>";
// Links are numbered from 0 in page order. An anchor gets "#0&gt;" in front of its tag and an
// image "[1]", while the rest of the page is copied unchanged. The number is also the line of the
// link in __LINK__, counted from 0.
const string kMarked = "#0&gt;<a href=\"x.html#n\">x</a>[1]<img src=../i.gif>";

TEST(TagsiftCommandLine, UsageOnStandardOutput) {
  // What the line holds, and the option the message names ("" for none).
  const struct {
    std::vector<string> args;
    string named;
  } cases[] = {
      {{}, ""}, {{"page.htm", "-x"}, "-x"}, {{"-"}, "-"}, {{"a.htm", "b", "c"}, ""},
      {{"@order", "-v"}, "-v"}, {{"@order", "a", "b", "c"}, ""}, {{"-x", "--bogus"}, "-x"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("page.htm", kPage);
    RunResult r = runTagsift(dir, c.args);
    const auto& args = c.args;
    string shown = args.empty() ? "(none)" : args[0] + " ... (" + std::to_string(args.size()) + ")";
    EXPECT_EQ(r.status, 255) << shown;
    EXPECT_EQ(r.out, kUsage) << shown;
    EXPECT_EQ(r.err, c.named.empty() ? "" : message(c.named + sjis(" は知らないオプションです。")))
        << shown;
    EXPECT_FALSE(dir.exists("__HTML__.HTM")) << shown;
  }
}

// -h and --help ask for the usage, --version for the build's version:
// status 0, nothing else done.
TEST(TagsiftCommandLine, HelpAndVersion) {
  const struct {
    std::vector<string> args;
    string out;
  } cases[] = {
      {{"-h"}, kUsage},
      {{"page.htm", "--help"}, kUsage},
      {{"--version", "page.htm"}, string("tagsift ") + kProgramVersion + "\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("page.htm", kPage);
    RunResult r = runTagsift(dir, c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_FALSE(dir.exists("__HTML__.HTM")) << c.args[0];
  }
}

TEST(TagsiftCommandLine, FileAndBaseUrl) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  RunResult r = runTagsift(dir, {"page.htm", "http://host/dir/sub/page.html"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, progress("page.htm", "http://host/dir/sub/") + kDone);
  EXPECT_EQ(dir.read("__HTML__.HTM"), kMarked);
  EXPECT_EQ(dir.read("__LINK__"), "http //host/dir/sub/x.html\r\nhttp //host/dir/i.gif\r\n");
}

TEST(TagsiftCommandLine, FileWithoutBaseUsesTheBuiltInBase) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  RunResult r = runTagsift(dir, {"page.htm"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "") + kDone);
  EXPECT_EQ(dir.read("__LINK__"), "http //host/x.html\r\nhttp //host/i.gif\r\n");
}

// On the host "/" starts an absolute path, not an option.
TEST(TagsiftCommandLine, AbsoluteTargetPath) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  RunResult r = runTagsift(dir, {dir.at("page.htm")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("__HTML__.HTM"), kMarked);
}

TEST(TagsiftCommandLine, EmptyPageGivesEmptyOutputs) {
  ScratchDir dir;
  dir.write("empty.htm", "");
  RunResult r = runTagsift(dir, {"empty.htm", "http://h/"});
  EXPECT_EQ(r.status, 0);
  // Existence is checked apart from the contents, since the files must be created even when there
  // is nothing to put in them.
  EXPECT_TRUE(dir.exists("__HTML__.HTM"));
  EXPECT_TRUE(dir.exists("__LINK__"));
  EXPECT_EQ(dir.read("__HTML__.HTM"), "");
  EXPECT_EQ(dir.read("__LINK__"), "");
}

TEST(TagsiftCommandLine, UnreadableTargetCreatesNothing) {
  // A missing file, an empty name and a directory all fail in the same way. The progress lines
  // come first, because the target is opened only after they are written.
  for (const string target : {"nofile.htm", "", "."}) {
    ScratchDir dir;
    RunResult r = runTagsift(dir, {target});
    EXPECT_EQ(r.status, 255) << target;
    EXPECT_EQ(r.err, progress(target, "") + cannotRead(target)) << target;
    EXPECT_FALSE(dir.exists("__HTML__.HTM")) << target;
    EXPECT_FALSE(dir.exists("__LINK__")) << target;
  }
}

// The browser writes its order in text mode: CR LF line ends.
TEST(TagsiftOrderFile, AllFieldsAndPlainArgumentIgnored) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  dir.makeDir("out");
  dir.write("order", "Target: page.htm\r\nBase-URI: http://host/dir/sub/page.html\r\n"
                     "X-Other: kept apart\r\nOutput-Path: out/\r\n\r\n");
  // The order wins although it comes last. other.htm does not exist, so using the plain arguments
  // would fail the run. The unknown X-Other field is skipped without a message.
  RunResult r = runTagsift(dir, {"other.htm", "http://elsewhere/", "@order"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "http://host/dir/sub/") + kDone);
  EXPECT_EQ(dir.read("out/__HTML__.HTM"), kMarked);
  EXPECT_EQ(dir.read("out/__LINK__"), "http //host/dir/sub/x.html\r\nhttp //host/dir/i.gif\r\n");
  EXPECT_FALSE(dir.exists("__HTML__.HTM"));
}

TEST(TagsiftOrderFile, WithoutOutputPathWritesHere) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  // Field names match in either case, the blank after the colon may be left out, lines may end in
  // LF alone, and no empty line is needed at the end.
  dir.write("order", "target: page.htm\nBASE-URI:http://h/a/\n");
  RunResult r = runTagsift(dir, {"@order"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "http://h/a/") + kDone);
  EXPECT_EQ(dir.read("__HTML__.HTM"), kMarked);
  EXPECT_EQ(dir.read("__LINK__"), "http //h/a/x.html\r\nhttp //h/i.gif\r\n");
}

TEST(TagsiftOrderFile, LaterOrderFileReplacesEarlier) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  dir.write("order", "Target: page.htm\n");
  // The first order file does not exist, yet no open error is expected: only the last one named is
  // opened.
  RunResult r = runTagsift(dir, {"@missing", "@order"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "") + kDone);
}

// A bad line drops the field pending before it and stops the reading;
// what was stored before stays.
TEST(TagsiftOrderFile, BadLineKeepsOnlyTheFieldsStoredBeforeIt) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  dir.makeDir("out");
  // A field is stored when the next line begins a new one. Target is stored when Base-URI is read,
  // but Base-URI is still pending at the bad line and is lost, so the built-in base applies.
  // Output-Path comes after the stop, so the outputs go to the current directory.
  dir.write("order.txt", "Target: page.htm\nBase-URI: http://h/d/p.htm\n!bad line\n"
                         "Output-Path: out/\n");
  RunResult r = runTagsift(dir, {"@order.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, badLine("order.txt") + "!bad line" + progress("page.htm", "") + kDone);
  EXPECT_EQ(dir.read("__LINK__"), "http //host/x.html\r\nhttp //host/i.gif\r\n");
  EXPECT_FALSE(dir.exists("out/__HTML__.HTM"));
}

TEST(TagsiftOrderFile, BadSecondLineLosesTheTarget) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  // Here Target itself is the pending field, so the run ends for want of a target. The bad line is
  // echoed without its CR LF.
  dir.write("order", "Target: page.htm\r\n:no name\r\nOutput-Path: out/\r\n");
  RunResult r = runTagsift(dir, {"@order"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, badLine("order") + ":no name" + kNoTarget);
  EXPECT_FALSE(dir.exists("__HTML__.HTM"));
}

TEST(TagsiftOrderFile, MissingTarget) {
  struct {
    const char* name;
    std::vector<string> args;
    string err;
  } cases[] = {
      {"no target field", {"@order"}, kNoTarget},
      {"order file missing", {"page.htm", "@nothere"}, openFailed("nothere") + kNoTarget},
      {"empty order path", {"@"}, openFailed("") + kNoTarget},
  };
  for (auto& c : cases) {
    ScratchDir dir;
    dir.write("page.htm", kPage);
    dir.write("order", "Base-URI: http://h/\nOutput-Path: \n");
    RunResult r = runTagsift(dir, c.args);
    EXPECT_EQ(r.status, 255) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_FALSE(dir.exists("__HTML__.HTM")) << c.name;
  }
}

TEST(TagsiftOrderFile, EmptyTargetCannotBeRead) {
  ScratchDir dir;
  // A Target field that is present but empty passes the check for a missing target. It fails
  // later, at the reading, after the progress lines.
  dir.write("order", "Target:\nBase-URI: http://h/x/y\n");
  RunResult r = runTagsift(dir, {"@order"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, progress("", "http://h/x/") + cannotRead(""));
}

// A Base-URI far beyond 1,030 bytes stays one field, and the fields after
// it are still read.
TEST(TagsiftOrderFile, LongLinesAreReadWhole) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  dir.makeDir("out");
  // The directory part is 3002 bytes long. x.html must carry all of it, while ../i.gif climbs out
  // of it to the root. Output under out/ proves that the field after the long line was still read.
  string dirPart = "/" + string(3000, 'd') + "/";
  dir.write("order", "Target: page.htm\r\nBase-URI: http://h" + dirPart + "p.htm\r\n"
                     "Output-Path: out/\r\n");
  RunResult r = runTagsift(dir, {"@order"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "http://h" + dirPart) + kDone);
  EXPECT_EQ(dir.read("out/__LINK__"), "http //h" + dirPart + "x.html\r\nhttp //h/i.gif\r\n");
}

// The 33rd field does not fit: the memory message, the first 32 stay.
TEST(TagsiftOrderFile, ThirtyThirdFieldIsRefused) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  dir.makeDir("out");
  string order = "Target: page.htm\n";
  // Target and these 31 fields make 32, so Output-Path is the 33rd. The refusal is only a message:
  // the run goes on with status 0 and writes to the current directory.
  for (int i = 0; i < 31; ++i) order += "X-" + std::to_string(i) + ": v\n";
  order += "Output-Path: out/\n";
  dir.write("order", order);
  RunResult r = runTagsift(dir, {"@order"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoMemory + progress("page.htm", "") + kDone);
  EXPECT_TRUE(dir.exists("__HTML__.HTM"));
  EXPECT_FALSE(dir.exists("out/__HTML__.HTM"));
}

// The browser's work prefix comes as Output-Path: a host path, bounded
// only so that the prefix and the marked page's name make one.
TEST(TagsiftOutputs, PrefixAsLongAsAHostPathAllows) {
  // sizeof counts the terminator, so one is taken off to leave the length of the name. A prefix of
  // exactly this length and the name together make kPathMax bytes.
  const size_t bound = kPathMax - (sizeof kMarkedPageName - 1);
  struct {
    const char* what;
    size_t length;
    // made tells whether the directory is created beforehand, taken whether the program should
    // accept the prefix.
    bool made, taken;
  } cases[] = {
      {"a 150-byte work prefix", 150, true, true},
      {"the longest prefix", bound, true, true},
      {"one byte over", bound + 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("page.htm", kPage);
    // One byte less than the wanted length, because the order adds the final slash.
    const string out = longRelativePath(c.length - 1, 'p');
    ASSERT_EQ(out.size() + 1, c.length);
    // Paths relative to the directory: with it in front, the longest
    // would be more than a host path.
    const string in = "cd '" + dir.path + "' && ";
    if (c.made) { ASSERT_EQ(system((in + "mkdir -p '" + out + "'").c_str()), 0); }
    dir.write("order", "Target: page.htm\nOutput-Path: " + out + "/\n");
    RunResult r = runTagsift(dir, {"@order"});
    if (c.taken) {
      EXPECT_EQ(r.status, 0);
      string marked;
      // The shell changes into the scratch directory first, so cat gets the relative path. If
      // popen fails, marked stays empty and the comparison below fails.
      if (FILE* f = popen((in + "cat '" + out + "/__HTML__.HTM'").c_str(), "r")) {
        char block[4096];
        for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) marked.append(block, n);
        pclose(f);
      }
      EXPECT_EQ(marked, kMarked);
    } else {
      EXPECT_EQ(r.status, 255);
      // The refusal stands alone, without progress lines, so the prefix is checked before the
      // target is announced.
      EXPECT_EQ(r.err, message(sjis("出力先 ") + out + sjis("/ が長すぎます。")));
    }
  }
}

// The fragments of the links, one line per mark, only when the order asks.
TEST(TagsiftOrderFile, FragmentOutput) {
  // With kPage this makes four links. "#top" alone resolves to the base document p.htm itself, and
  // the character reference 12354 is U+3042.
  const string page = kPage + "<a href=\"#top\">t</a><a href=\"y.html#a&#12354;\">";
  const string links =
      "http //h/d/x.html\r\nhttp //h/i.gif\r\nhttp //h/d/p.htm\r\nhttp //h/d/y.html\r\n";
  for (bool asked : {true, false}) {
    ScratchDir dir;
    dir.write("page.htm", page);
    dir.makeDir("out");
    string order = "Target: page.htm\r\nBase-URI: http://h/d/p.htm\r\nOutput-Path: out/\r\n";
    // The path holds a blank, which must survive the reading of the field. It names out/ itself
    // because Output-Path is not put in front of it.
    if (asked) order += "Fragment-Output: out/frag list\r\n";
    dir.write("order", order);
    RunResult r = runTagsift(dir, {"@order"});
    EXPECT_EQ(r.status, 0) << asked;
    EXPECT_EQ(r.err, progress("page.htm", "http://h/d/") + kDone) << asked;
    EXPECT_EQ(dir.read("out/__HTML__.HTM"),
              kMarked + "#2&gt;<a href=\"#top\">t</a>#3&gt;<a href=\"y.html#a&#12354;\">")
        << asked;
    EXPECT_EQ(dir.read("out/__LINK__"), links) << asked;
    EXPECT_EQ(dir.exists("out/frag list"), asked);
    // One line for each link in order: n, an empty line for the image, top, and a followed by
    // U+3042 as its UTF-8 bytes E3 81 82 in percent form. The empty line keeps the line numbers
    // equal to the link numbers.
    if (asked) { EXPECT_EQ(dir.read("out/frag list"), "n\r\n\r\ntop\r\na%E3%81%82\r\n"); }
  }
}

// The progress line shows the base cut at its last slash, as it always
// did, though the links no longer take the query's slashes for the
// directory.
TEST(TagsiftCommandLine, ProgressKeepsItsCutOfTheBase) {
  ScratchDir dir;
  dir.write("page.htm", kPage);
  RunResult r = runTagsift(dir, {"page.htm", "http://h/dir/page.php?path=/a/b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, progress("page.htm", "http://h/dir/page.php?path=/a/") + kDone);
  EXPECT_EQ(dir.read("__LINK__"), "http //h/dir/x.html\r\nhttp //h/i.gif\r\n");
}

// The progress line shows the base as every shown URL is: a user-info
// part as the mark, so no password and no user name posing as the host
// stands on the console; a control byte as %XX. The link list is the
// base's own, the user-info kept, so its links still log in.
TEST(TagsiftCommandLine, ProgressShowsTheBaseWithoutItsUserInfo) {
  const struct {
    const char* what;
    string base;
    string shown;  // Shift_JIS
    string links;
  } cases[] = {
      {"a password", "http://user:secret@127.0.0.1:8080/d/p.html", "http://\x81\x63@127.0.0.1:8080/d/",
       "http //user:secret@127.0.0.1:8080/d/x.html\r\nhttp //user:secret@127.0.0.1:8080/i.gif\r\n"},
      {"a user name posing as the host", "http://www.bank.example@127.0.0.1/p.html", "http://\x81\x63@127.0.0.1/",
       "http //www.bank.example@127.0.0.1/x.html\r\nhttp //www.bank.example@127.0.0.1/i.gif\r\n"},
      {"no user-info: unchanged", "http://h.test:81/d/p.html?q=@x", "http://h.test:81/d/",
       "http //h.test:81/d/x.html\r\nhttp //h.test:81/i.gif\r\n"},
      {"a control byte visible", "http://h.test/\x1b[2J/p.html", "http://h.test/%1B[2J/",
       "http //h.test/\x1b[2J/x.html\r\nhttp //h.test/i.gif\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("page.htm", kPage);
    dir.write("order", "Target: page.htm\r\nBase-URI: " + c.base + "\r\n\r\n");
    for (const std::vector<string>& args : {std::vector<string>{"page.htm", c.base}, std::vector<string>{"@order"}}) {
      RunResult r = runTagsift(dir, args);
      EXPECT_EQ(r.status, 0) << args[0];
      EXPECT_EQ(r.err, progress("page.htm", c.shown) + kDone) << args[0];
      EXPECT_EQ(dir.read("__LINK__"), c.links) << args[0];
      EXPECT_EQ(dir.read("__HTML__.HTM"), kMarked) << args[0];
    }
  }
  // Under a UTF-8 locale the mark is the locale's, as the line around it.
  ScratchDir dir;
  dir.write("page.htm", kPage);
  RunOptions utf8;
  utf8.env = {"LC_ALL=C.UTF-8"};
  RunResult r = runTagsift(dir, {"page.htm", cases[0].base}, utf8);
  EXPECT_EQ(r.err, "[解析対象] page.htm\n[BaseURI] http://…@127.0.0.1:8080/d/\n[完了]\n");
}

string cannotWrite(const string& path) {
  return message(path + sjis(" に書き込めません。"));
}

// An output that cannot be created is named, whichever it is.
TEST(TagsiftOutputs, UncreatableOutputIsReported) {
  struct Case {
    const char* prefix;       // the Output-Path line, or null for none
    const char* fragments;    // the Fragment-Output line, or null for none
    const char* blockingDir;  // made in the way of an output, or null
    const char* failedPath;
  } cases[] = {
      {"nodir/", nullptr, nullptr, "nodir/__HTML__.HTM"},
      {nullptr, nullptr, "__LINK__", "__LINK__"},
      {nullptr, "nodir/frag", nullptr, "nodir/frag"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("page.htm", kPage);
    // A directory that already has the output's name keeps a file from being created there.
    if (c.blockingDir) dir.makeDir(c.blockingDir);
    string order = "Target: page.htm\n";
    if (c.prefix) order += string("Output-Path: ") + c.prefix + "\n";
    if (c.fragments) order += string("Fragment-Output: ") + c.fragments + "\n";
    dir.write("order", order);
    RunResult r = runTagsift(dir, {"@order"});
    EXPECT_EQ(r.status, 255) << c.failedPath;
    EXPECT_EQ(r.err, progress("page.htm", "") + cannotWrite(c.failedPath)) << c.failedPath;
  }
}

// A full disk must not pass for success.
TEST(TagsiftOutputs, WriteFailureIsReported) {
  ScratchDir dir;
  string page;
  while (page.size() < (3u << 20)) page += "<p>text <a href=x.html>x</a>\n";
  dir.write("page.htm", page);
  RunOptions options;
  // The limit is 65536 bytes. The page is over 3 MB, and its more than 100,000 links of 20 bytes
  // each make about 2 MB of list, so both outputs run into it. Both must be named: the first
  // failure does not hide the second.
  options.fileSizeLimit = 1 << 16;
  RunResult r = runTagsift(dir, {"page.htm"}, options);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, progress("page.htm", "") + cannotWrite("__HTML__.HTM") +
                       cannotWrite("__LINK__"));
}

// Beyond the host's memory bound the page is cut, keeping a byte for the
// end mark.
TEST(TagsiftOutputs, PageBeyondTheMemoryBoundIsCut) {
  ScratchDir dir;
  dir.write("page.htm", "0123456789<a href=x>");
  RunOptions options;
  // Of 11 bytes one is kept for the end mark, which leaves the ten digits. The cut falls just
  // before the tag, so no link is found.
  options.env = {"TABIRO_FREE_MEMORY=11"};
  RunResult r = runTagsift(dir, {"page.htm"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("__HTML__.HTM"), "0123456789");
  EXPECT_EQ(dir.read("__LINK__"), "");
}

// Many megabytes: the writes in large pieces keep every byte and mark.
TEST(TagsiftOutputs, LargePageKeepsEveryByte) {
  ScratchDir dir;
  string page, marked, links;
  // Each round adds exactly one link, so i is also the number the program must give it. Page,
  // marked page and list are built side by side.
  for (int i = 0; page.size() < (5u << 20); ++i) {
    string n = std::to_string(i);
    string chunk = "<tr><td>row " + n + "</td><td>";
    string tag = "<a href=\"p" + n + ".htm\">";
    page += chunk + tag + "go</a></td></tr>\r\n";
    marked += chunk + "#" + n + "&gt;" + tag + "go</a></td></tr>\r\n";
    links += "http //h/d/p" + n + ".htm\r\n";
  }
  dir.write("page.htm", page);
  RunResult r = runTagsift(dir, {"page.htm", "http://h/d/index.htm"});
  EXPECT_EQ(r.status, 0);
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of both strings, as
  // EXPECT_EQ would.
  EXPECT_TRUE(dir.read("__HTML__.HTM") == marked);
  EXPECT_TRUE(dir.read("__LINK__") == links);
}

}  // namespace
