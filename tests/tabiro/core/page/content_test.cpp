#include "tabiro/core/page/content.h"
#include "tabiro/core/page/page_title.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/fragments.h"
#include "tabiro/core/session/page_info.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/memory.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/viewer/command_line.h"
#include "tabiro/viewer/link_list.h"
#include "support/sjis.h"
#include "support/host_code.h"
#include "tabiro/core/work_area_helper.h"
#include "tabiro/core/page/document_saving.h"

namespace {

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    area.fakeSiftAndConverter();
  }
  // An HTML document whose body is a work file holding page.
  Document* htmlPage(const char* url, const std::string& page) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, page);
    return readResponse(url, body.c_str(), nullptr);
  }
  std::string seen(const char* name) { return WorkArea::read(area.root + "/" + name); }
  WorkArea area;
};

TEST_F(ContentTest, PreparationRunsBothProgramsAndKeepsTheirOutputs) {
  Document* doc = htmlPage("http://h/a.htm", "Top page\n");
  ASSERT_NE(doc, nullptr);
  std::string body = doc->bodyPath;
  EXPECT_EQ(prepareHtml(doc), 0);
  EXPECT_EQ(seen("sift.order"), "Target: " + body + "\r\nBase-URI: http://h/a.htm\r\n"
                                "Output-Path: " + area.work() + "\r\n"
                                "Fragment-Output: " + area.work() + "__FRAG__\r\n");
  EXPECT_EQ(seen("sift.args"), "@" + area.work() + "__ORDER_\n");
  // The page last; before it /A (anchors), /F (describe the forms), /S
  // (the screen attributes) and /B (the page's URL).
  EXPECT_EQ(seen("conv.args"), "/O0 /G3 /Q1\n/A\n/F\n/S\n/Bhttp://h/a.htm\n" + area.work() + "__HTML__.HTM\n");
  EXPECT_EQ(WorkArea::read(doc->attributesPath), "0 0 6 heading\n");
  EXPECT_EQ(std::string(doc->linkListPath), area.work() + "_TB_AA.AAB");
  EXPECT_EQ(std::string(doc->textRenderingPath), area.work() + "_TB_AA.AAC");
  EXPECT_EQ(WorkArea::read(doc->linkListPath), "http://h/a.htm\n");
  EXPECT_EQ(WorkArea::read(doc->textRenderingPath), "TITLE : Top page\n");
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  EXPECT_STREQ(documentTitle(doc), "Top page");
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(ContentTest, TwoPagesReuseTheFixedNamesAndGetTheirOwnFiles) {
  Document* first = htmlPage("http://h/1.htm", "one\n");
  Document* second = htmlPage("http://h/2.htm", "two\n");
  EXPECT_STREQ(linkList(first), (area.work() + "_TB_AA.AAC").c_str());
  EXPECT_STREQ(linkList(second), (area.work() + "_TB_AA.AAF").c_str());
  EXPECT_STREQ(documentTitle(first), "one");
  EXPECT_STREQ(documentTitle(second), "two");
  std::set<std::string> both = filesOf(first);
  both.merge(filesOf(second));
  EXPECT_EQ(area.workFiles(), both);
  releaseDocument(first);
  EXPECT_EQ(area.workFiles(), filesOf(second));
  releaseDocument(second);
}

struct FailureCase {
  const char* name;
  const char* siftStatus;  // null: exit 0
  const char* convStatus;
  bool removeSift;
  bool converterRuns, linkListKept, renderingKept;
  const char* convScript;  // null: the fake converter
  const char* step;        // what the page says in place of its text
  const char* how;         // a %s: the work directory
  int64_t freeBytes = int64_t(1) << 40;  // the room the work disk has
};

const char kDiskFull[] = "作業ディレクトリのディスクがいっぱいです (%s)。空きを作ってから読み込み直してください。";
const char kRefused[] = "プログラムが終了コード 3 で終わりました。\r\n入力を受け付けなかったか、出力を書けなかったかです。";

// A program that fails may still leave its output behind (the fakes
// always write theirs): a failed run's file is not the page's.
const FailureCase kFailures[] = {
    {"link extractor fails", "1", nullptr, false, false, false, false, nullptr,
     "リンク抽出 (tagsift)",
     "プログラムが終了コード 1 で終わりました。\r\n入力を受け付けなかったか、出力を書けなかったかです。"},
    {"converter fails", nullptr, "3", false, true, true, false, nullptr,
     "HTMLからテキストへの変換 (conv)", kRefused},
    {"link extractor missing", nullptr, nullptr, true, false, false, false, nullptr,
     "リンク抽出 (tagsift)", "プログラムが見つからないか、起動できませんでした。"},
    {"converter killed", nullptr, nullptr, false, false, true, false, "kill -9 $$",
     "HTMLからテキストへの変換 (conv)", "プログラムがシグナル 9 で止められました。"},
    // A step that fails with less room than its input on the work disk
    // found it full; a signal or room enough is said as before.
    {"link extractor fails on a full disk", "255", nullptr, false, false, false, false, nullptr,
     "リンク抽出 (tagsift)", kDiskFull, 0},
    {"converter fails with less room than the page", nullptr, "1", false, true, true, false, nullptr,
     "HTMLからテキストへの変換 (conv)", kDiskFull, 4096},
    {"link extractor fails with room left", "255", nullptr, false, false, false, false, nullptr,
     "リンク抽出 (tagsift)",
     "プログラムが終了コード 255 で終わりました。\r\n入力を受け付けなかったか、出力を書けなかったかです。",
     4096 + 6},
    {"converter killed on a full disk", nullptr, nullptr, false, false, true, false, "kill -9 $$",
     "HTMLからテキストへの変換 (conv)", "プログラムがシグナル 9 で止められました。", 0},
};

std::string failurePage(const FailureCase& c, const std::string& work) {
  char how[1024];
  snprintf(how, sizeof how, c.how, work.c_str());
  return sjis(std::string("このページを表示できません。\r\n\r\n失敗した段階: ") + c.step + "\r\n" + how +
              "\r\n\r\n受け取ったHTMLはそのまま保存できます。\r\n");
}

TEST_F(ContentTest, FailedPreparationCountsAsPreparedAndLeavesNoStrayFiles) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    WorkArea fresh;
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    fresh.fakeSiftAndConverter();
    if (c.siftStatus) WorkArea::write(fresh.root + "/sift.status", c.siftStatus);
    if (c.convStatus) WorkArea::write(fresh.root + "/conv.status", c.convStatus);
    if (c.removeSift) unlink((fresh.bin() + "tagsift").c_str());
    if (c.convScript) fresh.script("conv", c.convScript);
    hostFakeFreeBytes(c.freeBytes);
    std::string body = uniqueWorkPath();
    WorkArea::write(body, "page\n");
    Document* doc = readResponse("http://h/a.htm", body.c_str(), nullptr);
    ASSERT_EQ(doc->kind, kHtmlDocument);
    EXPECT_EQ(prepareHtml(doc), -1);
    hostFakeFreeBytes(-1);
    EXPECT_TRUE(doc->prepared);
    ASSERT_NE(doc->preparationFailure, nullptr);
    EXPECT_EQ(std::string(doc->preparationFailure), failurePage(c, fresh.work()));
    EXPECT_EQ(WorkArea::exists(fresh.root + "/conv.args"), c.converterRuns);
    EXPECT_EQ(doc->linkListPath[0] != '\0', c.linkListKept);
    EXPECT_EQ(doc->textRenderingPath[0] != '\0', c.renderingKept);
    EXPECT_EQ(fresh.workFiles(), filesOf(doc));
    unlink((fresh.root + "/sift.args").c_str());
    textRendering(doc);  // prepared: nothing runs again
    EXPECT_FALSE(WorkArea::exists(fresh.root + "/sift.args"));
    EXPECT_STREQ(documentTitle(doc), c.renderingKept ? "page" : "http://h/a.htm");
    releaseDocument(doc);
    EXPECT_TRUE(fresh.workFiles().empty());
  }
}

// The converter names the set it read the page in; page information shows
// it when the Content-Type named none. Its file never stays.
TEST_F(ContentTest, ThePagesCharsetComesFromTheHeaderElseTheConverter) {
  struct {
    const char* what;
    const char* header;  // Content-Type, or null for no header
    const char* cset;    // what the converter writes, or null for no file
    const char* status;  // the converter's
    const char* kept;    // the record's
    const char* shown;   // page information's, null for unknown
  } cases[] = {
      {"detected only", nullptr, "EUC-JP\n", "0", "EUC-JP", "EUC-JP"},
      {"the header's wins", "text/html; charset=Shift_JIS", "UTF-8\n", "0", "UTF-8", "Shift_JIS"},
      {"an odd line is cut at its first blank or control", nullptr, "UTF-8 x\r\n", "0", "UTF-8", "UTF-8"},
      {"no file", nullptr, nullptr, "0", "", nullptr},
      {"a failed converter's file is not believed", nullptr, "UTF-8\n", "1", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkArea::write(area.root + "/conv.status", c.status);
    std::string line = c.cset ? std::string("printf '") + c.cset + "' > \"$(dirname \"$page\")/__CSET__\"\n" : "";
    area.script("conv", "for page; do :; done\n" + line +
                            "echo text > \"$(dirname \"$page\")/__HTML__.TXT\"\n"
                            "exit $(cat '" + area.root + "/conv.status')");
    std::string body = uniqueWorkPath(), header;
    WorkArea::write(body, "page\n");
    if (c.header) {
      header = uniqueWorkPath();
      WorkArea::write(header, std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + c.header + "\r\n\r\n");
    }
    Document* doc = readResponse("http://h/a.htm", body.c_str(), c.header ? header.c_str() : nullptr);
    if (c.header) unlink(header.c_str());
    ASSERT_NE(doc, nullptr);
    prepareHtml(doc);
    EXPECT_STREQ(doc->pageCharset, c.kept);
    char out[32];
    const char* shown = pageCharsetOf(doc, out, sizeof out);
    if (c.shown) { EXPECT_STREQ(shown, c.shown); }
    else EXPECT_EQ(shown, nullptr);
    EXPECT_FALSE(WorkArea::exists(area.work() + "__CSET__"));
    releaseDocument(doc);
  }
}

// The controls shown with the user's values come with their own
// attributes, under the name the page keeps: the view reads them there. A
// run that fails leaves the page's as they were and no stray file.
TEST_F(ContentTest, ControlsShownAgainBringTheirAttributes) {
  Document* doc = htmlPage("http://h/a.htm", "page\n");
  ASSERT_EQ(prepareHtml(doc), 0);
  std::string kept = doc->attributesPath;
  ASSERT_EQ(WorkArea::read(kept), "0 0 6 heading\n");
  std::string marked = uniqueWorkPath();
  WorkArea::write(marked, "page\n");
  std::string edits = uniqueWorkPath();
  WorkArea::write(edits, "0 value=x\n");
  snprintf(doc->markedPagePath, sizeof doc->markedPagePath, "%s", marked.c_str());
  EXPECT_EQ(showFormValues(doc, edits.c_str()), 0);
  EXPECT_EQ(std::string(doc->attributesPath), kept);
  EXPECT_EQ(WorkArea::read(kept), "0 0 5 heading\n");  // /V in place of /A and /F
  WorkArea::write(area.root + "/conv.status", "1");
  EXPECT_EQ(showFormValues(doc, edits.c_str()), -1);
  EXPECT_EQ(WorkArea::read(kept), "0 0 5 heading\n");
  EXPECT_FALSE(WorkArea::exists(area.work() + "__ATTR__"));
  unlink(edits.c_str());
  std::set<std::string> files = filesOf(doc);
  files.insert(marked.substr(marked.rfind('/') + 1));
  EXPECT_EQ(area.workFiles(), files);
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

// A name whose move failed is not the document's: another document may
// take it, and releasing the first must leave that file alone.
TEST_F(ContentTest, ReleaseLeavesNamesWhoseMoveFailed) {
  area.script("tagsift", "exit 1");
  Document* page = htmlPage("http://h/a.htm", "page\n");
  EXPECT_EQ(prepareHtml(page), -1);
  std::string next = uniqueWorkPath();
  WorkArea::write(next, "another document's body");
  releaseDocument(page);
  EXPECT_EQ(WorkArea::read(next), "another document's body");
}

TEST_F(ContentTest, OrderFileThatCannotBeMadeLeavesThePageUnprepared) {
  std::string order = area.work() + "__ORDER_";
  mkdir(order.c_str(), 0700);
  Document* doc = htmlPage("http://h/a.htm", "page\n");
  EXPECT_EQ(prepareHtml(doc), -1);
  EXPECT_FALSE(doc->prepared);
  EXPECT_STREQ(doc->textRenderingPath, "");
  EXPECT_FALSE(WorkArea::exists(area.root + "/sift.args"));
  rmdir(order.c_str());
  EXPECT_STREQ(documentTitle(doc), "page");  // the next use tries again
  releaseDocument(doc);
}

// The page's URL reaches the converter as an argument while its word fits
// the kernel's bound for one; a longer one (a GET form's answer) comes in
// a file of one line, which does not stay.
TEST_F(ContentTest, AUrlTooLongForAnArgumentReachesTheConverterInAFile) {
  area.script("conv",
              "d='" + area.root + "'\n"
              "printf '%s\\n' \"$@\" > \"$d/conv.args\"\n"
              "rm -f \"$d/base.seen\"\n"
              "for a; do case $a in /U*) cp \"${a#/U}\" \"$d/base.seen\";; esac; done\n"
              "for page; do :; done\n"
              "{ printf 'TITLE : '; cat \"$page\"; } > \"$(dirname \"$page\")/__HTML__.TXT\"\n");
  const std::string head = "http://h/f?q=";
  const size_t fits = kChildArgumentMax - 3;  // "/B", the URL and the NUL
  for (size_t length : {size_t(200), fits, fits + 1, size_t(140 * 1024)}) {
    SCOPED_TRACE(length);
    std::string url = head + std::string(length - head.size(), 'q');
    Document* doc = htmlPage(url.c_str(), "answer\n");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(prepareHtml(doc), 0);
    std::string args = seen("conv.args");
    bool inFile = length > fits;
    EXPECT_EQ(args.find("\n/B" + url + "\n") != std::string::npos, !inFile);
    EXPECT_EQ(args.find("\n/U" + area.work() + "__BASE__\n") != std::string::npos, inFile);
    EXPECT_EQ(WorkArea::exists(area.root + "/base.seen"), inFile);
    if (inFile) { EXPECT_EQ(seen("base.seen"), url + "\n"); }
    EXPECT_EQ(area.workFiles(), filesOf(doc));  // the file is gone
    releaseDocument(doc);
  }
}

TEST_F(ContentTest, EmptyConverterOptionsArriveAsOneBlank) {
  setStringSetting(kConverterOptions, "");
  completeSettings();
  Document* doc = htmlPage("http://h/a.htm", "page\n");
  prepareHtml(doc);
  EXPECT_EQ(seen("conv.args"), " \n/A\n/F\n/S\n/Bhttp://h/a.htm\n" + area.work() + "__HTML__.HTM\n");
  releaseDocument(doc);
}

TEST_F(ContentTest, SavingAndExpandingPrepareThePageFirst) {
  area.fakeComspec();
  Document* doc = htmlPage("http://h/a.htm", "<p>page</p>\n");
  std::string html = area.files() + "a.htm", text = area.files() + "a.txt";
  EXPECT_EQ(saveDocument(doc, html.c_str(), 0), 0);
  EXPECT_FALSE(doc->prepared);
  EXPECT_EQ(WorkArea::read(html), "<p>page</p>\n");
  EXPECT_EQ(saveDocument(doc, text.c_str(), 1), 0);
  EXPECT_EQ(WorkArea::read(text), "TITLE : <p>page</p>\n");
  char out[128];
  Page page;
  ASSERT_TRUE(finishPage(doc, &page));
  EXPECT_EQ(std::string(expandCommand(page, "%T %F", out, sizeof out)),
            "'" + std::string(doc->textRenderingPath) + "' '" + doc->bodyPath + "'");
  releaseDocument(doc);
}

struct TitleCase {
  const char* name;
  std::string rendering;
  const char* title;  // null: the URL
};

const TitleCase kTitles[] = {
    {"first line", "TITLE : Top page\nbody\n", "Top page"},
    {"other prefix on line three", "a\nb\nPage Title: Third\n", "Third"},
    {"fourth line is too late", "a\nb\nc\nTITLE : Late\n", nullptr},
    {"text mode line ends", "TITLE : crlf\r\nx\r\n", "crlf"},
    {"first hit wins", "x\nTITLE : one\nTITLE : two\n", "one"},
    {"title cut at 79 characters", "TITLE : " + std::string(100, 't') + "\n",
     "ttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt"},
    // byte 79 is the lead of the pair at 78-79 (a cut there would leave it alone)
    {"cut before a pair it would split", "TITLE : " + std::string(70, 't') + "\x82\xa0\n",
     "tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt"},
    {"a pair that ends at 79 is kept", "TITLE : " + std::string(69, 't') + "\x82\xa0" + "t\n",
     "ttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt\x82\xa0"},
    {"long line counts as one", std::string(200, 'x') + "TITLE : no\nTITLE : yes\n", "yes"},
    {"prefix must start the line", " TITLE : no\n", nullptr},
    {"empty rendering", "", nullptr},
};

std::string repeated(const char* s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

// On a UTF-8 terminal the title line is cut at its columns, not its bytes:
// a Hangul title keeps the 71 columns after the prefix (35 characters),
// one-column characters of four bytes their 71, a curly quote its three
// bytes, and a combining mark stays on its letter.
const struct {
  const char* name;
  std::string rendering;
  std::string title;
} kUtf8Titles[] = {
    {"Hangul cut at 79 columns", "TITLE : " + repeated("\xed\x95\x9c", 40) + "\n",
     repeated("\xed\x95\x9c", 35)},
    {"a four-byte column", "TITLE : " + repeated("\xf0\x9d\x90\x80", 80) + "\n",
     repeated("\xf0\x9d\x90\x80", 71)},
    {"quotes of three bytes", "TITLE : " + repeated("\xe2\x80\x9c", 71) + "x\n", repeated("\xe2\x80\x9c", 71)},
    {"a mark on the last letter", "TITLE : " + std::string(70, 'e') + "e\xcc\x81x\n",
     std::string(70, 'e') + "e\xcc\x81"},
};

TEST_F(ContentTest, PageTitleOfAUtf8LineByItsColumns) {
  HostCodeScope utf8(TextCode::kUtf8);
  for (const auto& c : kUtf8Titles) {
    SCOPED_TRACE(c.name);
    Document doc{};
    doc.kind = kHtmlDocument;
    doc.url = const_cast<char*>("http://h/t.htm");
    doc.prepared = true;
    std::string path = area.files() + "rendering";
    WorkArea::write(path, c.rendering);
    snprintf(doc.textRenderingPath, sizeof doc.textRenderingPath, "%s", path.c_str());
    EXPECT_EQ(std::string(pageTitle(&doc)), c.title);
  }
}

TEST_F(ContentTest, PageTitleFromTheFirstThreeLines) {
  for (const TitleCase& c : kTitles) {
    SCOPED_TRACE(c.name);
    Document doc{};
    doc.kind = kHtmlDocument;
    doc.url = const_cast<char*>("http://h/t.htm");
    doc.prepared = true;
    std::string path = area.files() + "rendering";
    WorkArea::write(path, c.rendering);
    snprintf(doc.textRenderingPath, sizeof doc.textRenderingPath, "%s", path.c_str());
    EXPECT_STREQ(pageTitle(&doc), c.title ? c.title : "http://h/t.htm");
  }
}

}  // namespace

namespace {

// The real link extractor beside the fake converter: the link list keeps
// its lines, resolved against the document's URL, under the document's name.
TEST_F(ContentTest, RealLinkExtractor) {
  std::string tagsift = std::string(TABIRO_BIN_DIR) + "/tagsift";
  ASSERT_TRUE(WorkArea::exists(tagsift)) << "tagsift not built";
  unlink((area.bin() + "tagsift").c_str());
  ASSERT_EQ(symlink(tagsift.c_str(), (area.bin() + "tagsift").c_str()), 0);
  Document* doc = htmlPage("http://h/dir/a.htm", "<a href=\"b.htm#s2\">B</a> <a href=\"/c\">C</a>");
  EXPECT_EQ(prepareHtml(doc), 0);
  EXPECT_EQ(WorkArea::read(doc->linkListPath), "http //h/dir/b.htm\r\nhttp //h/c\r\n");
  // Each link's fragment is kept with the document, a line per link.
  EXPECT_EQ(WorkArea::read(doc->fragmentListPath), "s2\r\n\r\n");
  Page page;
  ASSERT_TRUE(finishPage(doc, &page));  // prepared: nothing runs again
  char* fragment = linkFragment(page, 0);
  EXPECT_STREQ(fragment, "s2");
  hostFree(fragment);
  EXPECT_EQ(linkFragment(page, 1), nullptr);
  EXPECT_EQ(linkFragment(page, 2), nullptr);
  std::string rendering = WorkArea::read(doc->textRenderingPath);
  size_t first = rendering.find("#0"), second = rendering.find("#1");
  EXPECT_LT(first, rendering.find("b.htm"));
  EXPECT_LT(second, rendering.find("/c\""));
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
}

}  // namespace

namespace {

// A text in another set than Shift_JIS is read through the real
// converter's plain-text mode: its rendering is the document's and goes
// with it; SaveSrc keeps the bytes that came, SaveText the rendering. A
// Shift_JIS text is read from its body: no conversion, no copy.
class TextDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area.fakeComspec();
    setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji");
  }
  Document* text(const std::string& bytes, const char* contentType) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, bytes);
    std::string header = area.files() + "t.res";
    WorkArea::write(header, std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + contentType + "\r\n");
    return readResponse("http://h/t", body.c_str(), header.c_str());
  }
  WorkArea area;
};

const char kEucJp[] = "\xc6\xfc\xcb\xdc\xb8\xec\n";   // 日本語 in EUC-JP
const char kSjis[] = "\x93\xfa\x96\x7b\x8c\xea\n";    // and in Shift_JIS

TEST_F(TextDocumentTest, AnotherSetIsConvertedOnceAndSavedEitherWay) {
  Document* doc = text(kEucJp, "text/plain; charset=EUC-JP");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->kind, kTextDocument);
  const char* shown = readableText(doc);
  ASSERT_NE(shown, nullptr);
  EXPECT_STRNE(shown, doc->bodyPath);
  EXPECT_EQ(WorkArea::read(shown), kSjis);
  EXPECT_EQ(readableText(doc), std::string(doc->textRenderingPath));  // once
  std::string src = area.files() + "src.txt", txt = area.files() + "text.txt";
  EXPECT_EQ(saveDocument(doc, src.c_str(), 0), 0);
  EXPECT_EQ(saveDocument(doc, txt.c_str(), 1), 0);
  EXPECT_EQ(WorkArea::read(src), kEucJp);
  EXPECT_EQ(WorkArea::read(txt), kSjis);
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

// A local text read where it lies: the converter reads the user's file
// and writes its rendering into the work directory, never beside the file
// (a folder of the user's, or one the browser cannot write).
TEST_F(TextDocumentTest, ABorrowedTextIsConvertedIntoTheWorkDirectory) {
  std::string folder = area.files() + "own";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string own = folder + "/t.txt";
  WorkArea::write(own, kEucJp);
  Document* doc = text(kEucJp, "text/plain; charset=EUC-JP");
  ASSERT_NE(doc, nullptr);
  hostDelete(doc->bodyPath);
  snprintf(doc->bodyPath, sizeof doc->bodyPath, "%s", own.c_str());
  doc->bodyBorrowed = true;
  const char* shown = readableText(doc);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(WorkArea::read(shown), kSjis);
  EXPECT_EQ(area.workFiles(), filesOf(doc));  // the rendering, nothing else
  EXPECT_EQ(area.listing(folder), std::set<std::string>{"t.txt"});
  releaseDocument(doc);
  EXPECT_EQ(WorkArea::read(own), kEucJp);
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(TextDocumentTest, ShiftJisOrAFailedConversionIsReadFromTheBody) {
  Document* doc = text(kSjis, "text/plain");
  EXPECT_STREQ(readableText(doc), doc->bodyPath);
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
  setStringSetting(kConverterProgram, "no-such-converter");
  doc = text(kEucJp, "text/plain; charset=EUC-JP");
  EXPECT_STREQ(readableText(doc), doc->bodyPath);
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

}  // namespace
