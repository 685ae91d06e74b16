#include "tabiro/core/page/first_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/text_code.h"
#include "support/host_code.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/work_area_helper.h"
#include "tabiro/viewer/view.h"

namespace {

// A page of count numbered sections, each with an anchor and a link.
std::string sections(int count) {
  std::string page = "<html><head><title>Big</title></head><body>\n";
  for (int i = 1; i <= count; ++i)
    page += "<h2 id=\"s" + std::to_string(i) + "\">Section " + std::to_string(i) +
            "</h2>\n<p>Some words of section " + std::to_string(i) + " and <a href=\"p" +
            std::to_string(i) + ".html\">link " + std::to_string(i) + "</a>.</p>\n";
  return page + "</body></html>\n";
}

struct PrefixCase {
  const char* name;
  std::string page;
  bool cut;  // a prefix is written
};

TEST(PagePrefix, CutBeforeTheFirstTagPastTheFirstScreensBytes) {
  std::string tags = sections(6000);  // about 400 KB
  std::string small = tags.substr(0, size_t(kFirstScreenPageBytes));
  std::string withNul = tags;
  withNul[100] = '\0';
  // Tags only at the start: past the prefix's bytes one long text.
  std::string longText = tags.substr(0, size_t(kFirstScreenBytes) - 10) +
                         std::string(size_t(kFirstScreenPageBytes), 'x');
  const PrefixCase cases[] = {
      {"a large page", tags, true},
      {"a page at the threshold", small, false},
      {"a NUL before the cut", withNul, false},
      {"no tag within reach of the cut", longText, false},
  };
  WorkArea area;
  std::string page = area.files() + "page.htm", prefix = area.files() + "prefix.htm";
  for (const PrefixCase& c : cases) {
    WorkArea::write(page, c.page);
    hostDelete(prefix.c_str());
    EXPECT_EQ(writePagePrefix(page.c_str(), prefix.c_str()), c.cut) << c.name;
    if (!c.cut) {
      EXPECT_FALSE(WorkArea::exists(prefix)) << c.name;
      continue;
    }
    size_t at = c.page.find('<', size_t(kFirstScreenBytes));
    EXPECT_EQ(WorkArea::read(prefix), c.page.substr(0, at)) << c.name;
  }
  EXPECT_FALSE(writePagePrefix((area.files() + "none.htm").c_str(), prefix.c_str()));
  EXPECT_FALSE(WorkArea::exists(prefix));
}

// The real link extractor and converter on a page over the threshold.
class FirstScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(addExtensionRule("htm text/html"), 0);
    area.fakeSiftAndConverter();
    std::string tagsift = std::string(TABIRO_BIN_DIR) + "/tagsift";
    ASSERT_TRUE(WorkArea::exists(tagsift)) << "tagsift not built";
    unlink((area.bin() + "tagsift").c_str());
    ASSERT_EQ(symlink(tagsift.c_str(), (area.bin() + "tagsift").c_str()), 0);
    setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji");
  }
  Document* htmlPage(const std::string& page) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, page);
    return readResponse("http://h/big.htm", body.c_str(), nullptr);
  }
  WorkArea area;
};

// The rows before the last (the cut may end the last one early).
std::string rowsBeforeTheLast(const std::string& text) {
  size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The number of the link to url in the list: its line's index, or -1.
int lineOf(const std::string& list, const std::string& line) {
  size_t at = list.find(line + "\r\n");
  if (at == std::string::npos) return -1;
  int n = 0;
  for (size_t i = 0; i < at; ++i) n += list[i] == '\n';
  return n;
}

TEST_F(FirstScreenTest, ThePrefixIsReplacedByTheWholeWithTheSameRowsAndLinkNumbers) {
  const int kSections = 6000;
  Document* doc = htmlPage(sections(kSections));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(prepareHtmlFirstScreen(doc), 0);
  ASSERT_TRUE(doc->restPending);
  std::string list = WorkArea::read(doc->linkListPath);
  std::string prefix = WorkArea::read(doc->textRenderingPath);
  std::string last = "link " + std::to_string(kSections);
  int number = lineOf(list, "http //h/p" + std::to_string(kSections) + ".html");
  ASSERT_EQ(number, kSections - 1);  // the whole page's list from the start
  EXPECT_NE(prefix.find("#0>link 1."), std::string::npos);
  EXPECT_EQ(prefix.find(last), std::string::npos);
  EXPECT_STREQ(doc->anchorsPath, "");  // the side files wait for the whole pass
  EXPECT_NE(doc->attributesPath[0], '\0');  // the prefix's rows are painted meanwhile

  ASSERT_EQ(completeHtml(doc), 0);
  EXPECT_FALSE(doc->restPending);
  std::string whole = WorkArea::read(doc->textRenderingPath);
  EXPECT_EQ(whole.substr(0, rowsBeforeTheLast(prefix).size()), rowsBeforeTheLast(prefix));
  EXPECT_GT(whole.size(), prefix.size() * 4);
  EXPECT_NE(whole.find("#" + std::to_string(number) + ">" + last + "."), std::string::npos);
  EXPECT_EQ(WorkArea::read(doc->linkListPath), list);
  EXPECT_NE(WorkArea::read(doc->anchorsPath).find(" s" + std::to_string(kSections)),
            std::string::npos);
  EXPECT_NE(doc->attributesPath[0], '\0');
  EXPECT_EQ(completeHtml(doc), 1);  // nothing pending any more
  EXPECT_EQ(area.workFiles(), filesOf(doc));  // no prefix or page left aside
  releaseDocument(doc);
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(FirstScreenTest, ASmallPageIsLaidOutWholeAtOnce) {
  Document* doc = htmlPage(sections(50));
  ASSERT_EQ(prepareHtmlFirstScreen(doc), 0);
  EXPECT_FALSE(doc->restPending);
  EXPECT_NE(WorkArea::read(doc->textRenderingPath).find("#49>link 50."), std::string::npos);
  EXPECT_NE(doc->anchorsPath[0], '\0');
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  releaseDocument(doc);
}

TEST_F(FirstScreenTest, ALargePageOpenedForItsWholeIsNotCut) {
  Document* doc = htmlPage(sections(6000));
  View* view = makeView(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(doc->restPending);
  EXPECT_NE(WorkArea::read(doc->textRenderingPath).find("#5999>link 6000."), std::string::npos);
  destroyView(view);
  releaseDocument(doc);
}

}  // namespace

namespace {

// Lines of one length (so a cut on a line end is a whole number of them)
// up to at least bytes.
std::string repeated(const std::string& line, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += line;
  return out;
}

// The prefix of equal lines of length n: the fewest that reach the
// prefix's least length.
long wholeLines(size_t n) { return long((size_t(kTextPrefixBytes) + n - 1) / n * n); }

struct TextCutCase {
  const char* name;
  std::string head;   // the text's start, as far as the cut can look
  int64_t size;       // the text's size, a hole after head
  const char* declared;
  long cut;           // the prefix's length; 0: none
};

TEST(TextPrefix, CutAfterALineEndWhereNoCharacterCanBeSplit) {
  const size_t kHead = size_t(kTextPrefixBytes + kLineEndSearchBytes);
  const int64_t kLarge = kWholeTextBytes + 1;
  // 日本語 five times a line in each code: a prefix of whole lines, where
  // one of kTextPrefixBytes would end inside a character of the EUC-JP.
  const std::string euc = "\xc6\xfc\xcb\xdc\xb8\xec\xc6\xfc\xcb\xdc\xb8\xec\xc6\xfc\xcb\xdc\xb8\xec"
                          "\xc6\xfc\xcb\xdc\xb8\xec\xc6\xfc\xcb\xdc\xb8\xec euc\n";
  const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b\x8c\xea"
                           "\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b\x8c\xea sjis\r\n";
  const std::string utf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
                           "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e utf-8\n";
  const std::string utf16("\xe5\x65\x2c\x67\x9e\x8a\x0a\x00", 8);  // 日本語 LF, UTF-16LE
  const std::string utf32("\xe5\x65\0\0\x0a\0\0\0", 8);             // 日 LF, UTF-32LE
  const std::string brackets = "\x0a\x30\x0b\x30";  // 《》 in UTF-16LE: LF bytes, no NUL
  const long from = long(kTextPrefixBytes);
  const std::string longLine = std::string(size_t(from) - 100, 'a') + "\n" +
                               std::string(size_t(kLineEndSearchBytes) + 200, 'b') + "\n";
  const TextCutCase cases[] = {
      {"EUC-JP lines", repeated(euc, kHead), kLarge, nullptr, wholeLines(euc.size())},
      {"Shift_JIS lines ending CR LF", repeated(sjis, kHead), kLarge, nullptr, wholeLines(sjis.size())},
      {"UTF-8 lines", repeated(utf8, kHead), kLarge, nullptr, wholeLines(utf8.size())},
      {"a line ending at the prefix's least length",
       std::string(size_t(from) - 1, 'a') + "\n" + repeated(euc, kHead), kLarge, nullptr, from},
      {"a line end one byte short of it is not the cut",
       std::string(size_t(from) - 2, 'a') + "\n" + std::string(99, 'b') + "\n" + repeated(euc, kHead),
       kLarge, nullptr, from + 99},
      {"the last line end in reach",
       std::string(size_t(from + kLineEndSearchBytes) - 1, 'a') + "\n", kLarge, nullptr,
       from + long(kLineEndSearchBytes)},
      {"no line end in reach", longLine, kLarge, nullptr, 0},
      {"a text at the size converted whole", repeated(euc, kHead), kWholeTextBytes, nullptr, 0},
      {"a declared byte set", repeated(euc, kHead), kLarge, "EUC-JP", wholeLines(euc.size())},
      {"a declared UTF-8 of Unicode's own label", repeated(utf8, kHead), kLarge, "unicode-1-1-utf-8",
       wholeLines(utf8.size())},
      {"UTF-16 lines: NULs", repeated(utf16, kHead), kLarge, nullptr, 0},
      {"UTF-32 lines: NULs", repeated(utf32, kHead), kLarge, nullptr, 0},
      {"UTF-16 without NULs, its byte-order mark", "\xff\xfe" + repeated(brackets, kHead), kLarge,
       nullptr, 0},
      {"the same big-endian", "\xfe\xff" + repeated("\x30\x0a\x30\x0b", kHead), kLarge, nullptr, 0},
      {"UTF-16 without NULs, declared", repeated(brackets, kHead), kLarge, "UTF-16", 0},
      {"UCS-2 declared", repeated(brackets, kHead), kLarge, "ucs-2le", 0},
      {"UTF-32 declared", repeated(brackets, kHead), kLarge, "UTF32", 0},
  };
  WorkArea area;
  std::string text = area.files() + "text.txt", prefix = area.files() + "prefix.txt";
  for (const TextCutCase& c : cases) {
    WorkArea::write(text, c.head);
    ASSERT_EQ(truncate(text.c_str(), off_t(c.size)), 0) << c.name;
    hostDelete(prefix.c_str());
    EXPECT_EQ(writeTextPrefix(text.c_str(), c.declared, prefix.c_str()), c.cut > 0) << c.name;
    if (c.cut == 0) {
      EXPECT_FALSE(WorkArea::exists(prefix)) << c.name;
      continue;
    }
    std::string got = WorkArea::read(prefix);
    EXPECT_EQ(got.size(), size_t(c.cut)) << c.name;
    EXPECT_EQ(got, c.head.substr(0, size_t(c.cut))) << c.name;
  }
  EXPECT_FALSE(writeTextPrefix((area.files() + "none.txt").c_str(), nullptr, prefix.c_str()));
  EXPECT_FALSE(WorkArea::exists(prefix));
}

}  // namespace

namespace {

// A large EUC-JP text read where it lies, through the real converter: its
// prefix's rendering first, the whole one after it, byte for byte the one
// a whole conversion makes at once.
class TextFirstScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji"); }
  // A document of the user's file at path, read where it lies.
  Document* ownText(const std::string& path) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, "");
    Document* doc = readResponse("file:///t.txt", body.c_str(), nullptr);
    if (!doc) return nullptr;
    hostDelete(doc->bodyPath);
    snprintf(doc->bodyPath, sizeof doc->bodyPath, "%s", path.c_str());
    doc->bodyBorrowed = true;
    return doc;
  }
  // The rendering a whole conversion of the text at path makes.
  std::string convertedWhole(const std::string& path) {
    Document* doc = ownText(path);
    std::string whole = doc ? WorkArea::read(readableText(doc)) : "";
    releaseDocument(doc);
    return whole;
  }
  WorkArea area;
};

// Numbered lines of 日本語の文章 in EUC-JP up to bytes, the last one marked.
std::string eucLines(size_t bytes) {
  std::string text;
  char number[16];
  for (int i = 0; text.size() < bytes; ++i) {
    snprintf(number, sizeof number, "%07d ", i);
    text += number;
    text += "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xca\xb8\xbe\xcf\n";
  }
  return text + "EUC TEXT END\n";
}

TEST_F(TextFirstScreenTest, ThePrefixsRenderingIsTheWholeOnesStartAndGivesWayToIt) {
  ASSERT_EQ(addExtensionRule("txt text/plain"), 0);
  std::string path = area.files() + "big.txt";
  WorkArea::write(path, eucLines(size_t(kWholeTextBytes) + 100000));
  // 0000000 日本語の文章, in each console's code.
  const struct {
    TextCode code;
    std::string firstLine;
  } codes[] = {
      {TextCode::kShiftJis, "0000000 \x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\n"},
      {TextCode::kUtf8, "0000000 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0\n"},
  };
  for (const auto& c : codes) {
    HostCodeScope scope(c.code);
    std::string whole = convertedWhole(path);
    ASSERT_EQ(whole.compare(0, c.firstLine.size(), c.firstLine), 0);
    ASSERT_NE(whole.find("EUC TEXT END\n"), std::string::npos);

    Document* doc = ownText(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->kind, kTextDocument);
    const char* shown = readableTextFirstScreen(doc);
    ASSERT_TRUE(doc->restPending);
    ASSERT_STREQ(shown, doc->textRenderingPath);
    std::string prefix = WorkArea::read(shown);
    EXPECT_GT(prefix.size(), size_t(kTextPrefixBytes));  // no code is shorter than EUC-JP here
    EXPECT_LT(prefix.size(), whole.size() / 3);
    EXPECT_EQ(prefix.back(), '\n');
    EXPECT_EQ(whole.compare(0, prefix.size(), prefix), 0) << "the prefix's rows are the whole's";
    EXPECT_EQ(area.workFiles(), filesOf(doc));  // no prefix of the text left

    EXPECT_EQ(completeText(doc), 0);
    EXPECT_FALSE(doc->restPending);
    EXPECT_EQ(WorkArea::read(readableText(doc)), whole);
    EXPECT_EQ(completeText(doc), 1);  // nothing pending any more
    EXPECT_EQ(area.workFiles(), filesOf(doc));
    releaseDocument(doc);
    EXPECT_TRUE(area.workFiles().empty());

    // Saved as text meanwhile, or shown at a kept place: the whole.
    doc = ownText(path);
    readableTextFirstScreen(doc);
    EXPECT_EQ(WorkArea::read(readableText(doc)), whole);
    EXPECT_FALSE(doc->restPending);
    releaseDocument(doc);
  }
  EXPECT_TRUE(area.workFiles().empty());
}

TEST_F(TextFirstScreenTest, TextsConvertedWholeAtOnce) {
  ASSERT_EQ(addExtensionRule("txt text/plain"), 0);
  std::string small = area.files() + "small.txt", sjis = area.files() + "sjis.txt";
  WorkArea::write(small, eucLines(100000));
  // The same lines in Shift_JIS, past the size converted whole: paged as
  // they are on a Shift_JIS console, prefix or not.
  std::string lines;
  for (int i = 0; lines.size() < size_t(kWholeTextBytes) + 100000; ++i)
    lines += std::to_string(i) + " \x93\xfa\x96\x7b\x8c\xea\r\n";
  WorkArea::write(sjis, lines);
  HostCodeScope scope(TextCode::kShiftJis);
  Document* doc = ownText(small);
  const char* shown = readableTextFirstScreen(doc);
  EXPECT_FALSE(doc->restPending);
  EXPECT_EQ(WorkArea::read(shown), convertedWhole(small));
  releaseDocument(doc);
  doc = ownText(sjis);
  EXPECT_STREQ(readableTextFirstScreen(doc), doc->bodyPath);
  EXPECT_FALSE(doc->restPending);
  EXPECT_EQ(completeText(doc), 1);
  EXPECT_TRUE(area.workFiles().empty());
  releaseDocument(doc);
}

}  // namespace
