// Documents compressed by name, read through the real converter's /Z: the
// names that are such a file, the documents unpacked and typed by their
// inner names or left as they came, the files they keep and what saving
// offers.
#include "tabiro/core/page/packed_body.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/fetch/local_reading.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/core/page/readable_text.h"
#include "tabiro/core/work_area_helper.h"

namespace {

TEST(PackedName, OnlyAGzFileNameWithANameOfItsOwn) {
  struct Case {
    const char* url;
    bool packed;
  } cases[] = {
      {"file:///usr/share/doc/tabiro/changelog.Debian.gz", true},
      {"http://h/index.html.gz", true},
      {"http://h/README.GZ", true},
      {"http://h/a.gz?x=1.htm", true},
      {"http://h/a.gz#top", true},
      {"http://h/.gz", false},
      {"http://h/gz", false},
      {"http://h/a.tgz", false},
      {"http://h/dir.gz/", false},
      {"http://h/a.htm?name=b.gz", false},
      {"http://h.gz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(namesPackedFile(c.url), c.packed) << c.url;
}

std::string gzipOf(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const char kChangelog[] = "tabiro (1.2-1) unstable; urgency=medium\n\n  * A release.\n";
const char kPage[] = "<html><head><title>Packed</title></head><body><p>Inside</p></body></html>\n";

class PackedBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* rule : {"htm text/html", "html text/html", "txt text/plain"})
      ASSERT_EQ(addExtensionRule(rule), 0);
    setStringSetting(kConverterProgram, TABIRO_BIN_DIR "/moji");
    area.fakeComspec();  // saving copies through the command processor
  }
  // A document read as retrieval reads one: its body a work file, its
  // header (null: none, as for file:) the response's fields.
  Document* read(const char* url, const std::string& bytes, const char* fields) {
    std::string body = uniqueWorkPath();
    WorkArea::write(body, bytes);
    std::string header = area.files() + "r.res";
    if (fields) WorkArea::write(header, std::string("HTTP/1.0 200 OK\r\n") + fields);
    return readResponse(url, body.c_str(), fields ? header.c_str() : nullptr);
  }
  WorkArea area;
};

TEST_F(PackedBodyTest, ReadUnpackedByTheInnerNameOrLeftAsItCame) {
  const std::string log = gzipOf(kChangelog), page = gzipOf(kPage);
  struct Case {
    const char* name;
    const char* url;
    std::string bytes;
    const char* fields;  // null: no header
    int16_t kind;
    bool unpacked;
    std::string body;    // what the document reads; of a part, what it is a start of
  } cases[] = {
      {"a changelog by file:, its inner name typing nothing", "file:///doc/changelog.Debian.gz", log,
       nullptr, kTextDocument, true, kChangelog},
      {"a page over http sent as gzip", "http://h/index.html.gz", page,
       "Content-Type: application/gzip\r\n", kHtmlDocument, true, kPage},
      {"a page sent as bytes, a query after the name", "http://h/index.html.gz?v=2", page,
       "Content-Type: application/octet-stream\r\n", kHtmlDocument, true, kPage},
      {"a type that says more than compressed is kept", "http://h/notes.html.gz", page,
       "Content-Type: text/plain; charset=utf-8\r\n", kTextDocument, true, kPage},
      {"a text cut short shows what came", "http://h/README.gz", log.substr(0, log.size() - 12),
       "Content-Type: application/x-gzip\r\n", kTextDocument, true, kChangelog},
      {"sent with a Content-Encoding: the transfer's business", "http://h/index.html.gz", page,
       "Content-Type: text/html\r\nContent-Encoding: gzip\r\n", kHtmlDocument, false, page},
      {"no gzip stream inside", "http://h/index.html.gz", kPage, "Content-Type: text/html\r\n",
       kHtmlDocument, false, kPage},
      {"a name without .gz", "http://h/index.html", page, "Content-Type: text/html\r\n", kHtmlDocument,
       false, page},
      {"data inside, no text", "http://h/blob.gz", gzipOf(std::string("\x01\x00\x02\x00", 4)),
       "Content-Type: application/gzip\r\n", kOtherDocument, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* doc = read(c.url, c.bytes, c.fields);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, c.kind);
    EXPECT_EQ(doc->packedPath[0] != '\0', c.unpacked);
    std::string body = WorkArea::read(doc->bodyPath);
    if (c.unpacked) {
      EXPECT_EQ(body, c.body.substr(0, body.size()));
      EXPECT_GT(body.size(), 0u);
      EXPECT_EQ(WorkArea::read(doc->packedPath), c.bytes);
      EXPECT_EQ(saveFormatCount(doc), c.kind == kHtmlDocument ? 3 : 2);
    } else {
      EXPECT_EQ(body, c.bytes);
    }
    EXPECT_EQ(area.workFiles(), filesOf(doc));
    releaseDocument(doc);
    EXPECT_TRUE(area.workFiles().empty());
  }
  // Whole where it came whole.
  Document* doc = read("http://h/index.html.gz", page, "Content-Type: application/gzip\r\n");
  EXPECT_EQ(WorkArea::read(doc->bodyPath), kPage);
  releaseDocument(doc);
}

// SaveSrc offers the bytes as they came first, then the text, and for a
// page the page unpacked; SaveText (format 1) writes the text.
TEST_F(PackedBodyTest, SavingOffersThePackedBytesAndTheText) {
  const std::string log = gzipOf(kChangelog), page = gzipOf(kPage);
  Document* text = read("file:///doc/changelog.Debian.gz", log, nullptr);
  Document* html = read("http://h/index.html.gz", page, "Content-Type: application/gzip\r\n");
  ASSERT_TRUE(text && html);
  std::string out = area.files() + "saved";
  struct Case {
    Document* doc;
    int format;
    std::string saved;
  } cases[] = {{text, 0, log}, {text, 1, kChangelog}, {html, 0, page}, {html, 2, kPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_EQ(saveDocument(c.doc, out.c_str(), c.format), 0);
    EXPECT_EQ(WorkArea::read(out), c.saved);
  }
  releaseDocument(text);
  releaseDocument(html);
}

// A local .gz is read where it lies: the user's file is the bytes as they
// came, never removed; the unpacked body is the browser's own and goes
// with the document.
TEST_F(PackedBodyTest, ALocalFileStaysWhereItLies) {
  const std::string log = gzipOf(kChangelog);
  std::string mine = area.files() + "changelog.Debian.gz";
  WorkArea::write(mine, log);
  std::string url = "file://" + mine;
  Document* doc = readLocalFile(url.c_str());
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->kind, kTextDocument);
  EXPECT_TRUE(doc->bodyBorrowed);
  EXPECT_EQ(std::string(doc->packedPath), mine);
  EXPECT_EQ(WorkArea::read(doc->bodyPath), kChangelog);
  EXPECT_EQ(area.workFiles().size(), 1u);  // the unpacked body
  EXPECT_EQ(area.workFiles(), filesOf(doc));
  EXPECT_EQ(WorkArea::read(readableText(doc)), kChangelog);
  releaseDocument(doc);
  EXPECT_EQ(WorkArea::read(mine), log);
  EXPECT_TRUE(area.workFiles().empty());
}

// Without the converter the document stays as it came: compressed data,
// saved as it is.
TEST_F(PackedBodyTest, NoConverterLeavesTheDocumentAsItCame) {
  setStringSetting(kConverterProgram, "no-such-converter");
  const std::string page = gzipOf(kPage);
  Document* doc = read("http://h/index.html.gz", page, "Content-Type: application/gzip\r\n");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->kind, kOtherDocument);
  EXPECT_STREQ(doc->packedPath, "");
  EXPECT_EQ(WorkArea::read(doc->bodyPath), page);
  EXPECT_EQ(saveFormatCount(doc), 1);
  releaseDocument(doc);
}

}  // namespace
