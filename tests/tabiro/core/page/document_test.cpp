/*
 * Most tests here pass a URL, a body path and perhaps a header file to readResponse, then check
 * the kind, media type, paths and names on the Document it returns before handing it to
 * releaseDocument. Typing follows an order that the tables pin down: a Content-Type the program
 * knows, then the extension rules that SetUp registers, then the system's mime.types, with the
 * bytes of a local file looked at only by typeLocalText. The remaining tests cover failed
 * allocations, the save formats, saving, and what a release removes. Tests about typing alone pass
 * /body, a path they never write, while those about content, saving or release write a real body.
 */
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/core/page/document_types.h"

#include <gtest/gtest.h>

#include <string>

#include "common/field_list.h"
#include "platform/memory.h"
#include "support/env_var.h"
#include "support/sjis.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/work_area_helper.h"

namespace {

// The path comes back by value, so a call such as fixture(name).c_str() gives a pointer that lasts
// only to the end of the full expression. Keep the string in a variable when the pointer is needed
// longer, as the table loop below does.
std::string fixture(const char* name) {
  return std::string(TABIRO_FIXTURES) + "/core/" + name;
}

// GoogleTest builds a new fixture object for each test, so no test sees the WorkArea object of
// another.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The types are chosen to tell the rules apart, not to be realistic: gz gives plain text and
    // tar.gz gives HTML, so a result shows which of the two matched. A rule that is refused ends
    // SetUp, and GoogleTest then skips the test body.
    for (const char* rule : {"htm text/html", "html text/html", "txt text/plain", "gz text/plain", "tar.gz text/html"})
      ASSERT_EQ(addExtensionRule(rule), 0);
  }
  WorkArea area;
};

// The header and url fields are the input of a case; kind and the fields after it are what the
// document must show.
struct ResponseCase {
  const char* name;
  const char* header;  // fixture name, "" for a missing file, null for none
  // Null is allowed when the header carries X-Real-URI, which then supplies the whole name.
  const char* url;
  int16_t kind;
  const char* finalUrl;
  const char* contentType;  // null: none
  const char* mediaType;
};

const ResponseCase kResponses[] = {
    {"content type with parameters", "html_sjis.res", "http://h/a.txt", kHtmlDocument,
     "http://h/a.txt", "text/html; charset=x-sjis", "text/html"},
    {"unknown type falls back to the extension", "unknown_type.res", "http://h/page.htm",
     kHtmlDocument, "http://h/page.htm", "application/x-foo", "text/html"},
    {"no extension in the last segment", "unknown_type.res", "http://h/a.b/index",
     kOtherDocument, "http://h/a.b/index", "application/x-foo", "tabiro/unknown"},
    {"extension after the first dot", "status_only.res", "http://h/file.tar.gz", kHtmlDocument,
     "http://h/file.tar.gz", nullptr, "text/html"},
    {"query is not part of the extension", "status_only.res", "http://h/a.txt?x=1.htm",
     kTextDocument, "http://h/a.txt?x=1.htm", nullptr, "text/plain"},
    {"X-Real-URI replaces the URL", "redirected.res", "http://h/start.htm", kTextDocument,
     "http://final.example/dir/page.txt", "text/plain", "text/plain"},
    {"LF lines, trailing blanks, last line unended", "bare_lf.res", "http://h/x", kTextDocument,
     "http://h/last-line-without-newline.htm", "TEXT/PLAIN", "text/plain"},
    {"no header file", nullptr, "http://h/readme.txt", kTextDocument, "http://h/readme.txt",
     nullptr, "text/plain"},
    {"missing header file", "", "http://h/readme.txt", kTextDocument, "http://h/readme.txt",
     nullptr, "text/plain"},
    {"URL only from the header", "redirected.res", nullptr, kTextDocument,
     "http://final.example/dir/page.txt", "text/plain", "text/plain"},
    {"unknown type, no extension rule", "status_only.res", "http://h/pic.gif", kOtherDocument,
     "http://h/pic.gif", nullptr, "tabiro/unknown"},
};

TEST_F(DocumentTest, ReadResponseTypesAndNamesTheDocument) {
  for (const ResponseCase& c : kResponses) {
    SCOPED_TRACE(c.name);
    // Three cases meet here: null passes no header path at all, an empty name becomes a path under
    // the work area that this test never creates, and the rest name a fixture. The string is a
    // local so that its c_str() stays valid through the call.
    std::string header = c.header ? (*c.header ? fixture(c.header) : area.root + "/none") : "";
    Document* doc = readResponse(c.url, "/body", c.header ? header.c_str() : nullptr);
    // ASSERT leaves the whole test, not just this case, which keeps the checks below from reading
    // through a null pointer.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, c.kind);
    EXPECT_STREQ(doc->url, c.finalUrl);
    // EXPECT_STREQ accepts null and takes two nulls as equal, so a nullptr row demands that
    // contentType be null and not an empty string.
    EXPECT_STREQ(doc->contentType, c.contentType);
    EXPECT_STREQ(mediaTypeName(doc->mediaType), c.mediaType);
    EXPECT_STREQ(doc->bodyPath, "/body");
    EXPECT_TRUE(doc->storable);
    // Reading a response only types it; no rendering or link list has a file yet, and the paths
    // say so by being empty strings, not null.
    EXPECT_STREQ(doc->textRenderingPath, "");
    EXPECT_STREQ(doc->linkListPath, "");
    releaseDocument(doc);
  }
}

// Content types without an entry of their own that are text to read, and
// the ones that stay unknown; then names with several dots.
TEST_F(DocumentTest, TextualTypesAndDottedNames) {
  // Rows come in groups that bound a rule from both sides. TEXT/X-C with a charset shows that case
  // and parameters are ignored, while text/ without a subtype and application/json-seq show that a
  // near match is not enough. For names, ch01.ja.html has no rule for ja.html and falls to html,
  // but x.tar.gz matches tar.gz before gz, so the longer extension wins.
  struct {
    const char* contentType;  // null: no header line
    const char* url;
    int16_t kind;
    const char* mediaType;
  } cases[] = {
      {"text/css", "http://h/style", kTextDocument, "text/plain"},
      {"TEXT/X-C; charset=utf-8", "http://h/a.bin", kTextDocument, "text/plain"},
      {"text/markdown", "http://h/README.md", kTextDocument, "text/plain"},
      {"application/json", "http://h/api", kTextDocument, "text/plain"},
      {"application/xml;charset=utf-8", "http://h/feed", kTextDocument, "text/plain"},
      {"application/javascript", "http://h/app", kTextDocument, "text/plain"},
      {"text/html; charset=utf-8", "http://h/a.txt", kHtmlDocument, "text/html"},
      {"text/", "http://h/x", kOtherDocument, "tabiro/unknown"},
      {"application/json-seq", "http://h/x", kOtherDocument, "tabiro/unknown"},
      {"application/octet-stream", "http://h/x", kOtherDocument, "tabiro/unknown"},
      {nullptr, "file:///d/ch01.ja.html", kHtmlDocument, "text/html"},
      {nullptr, "http://h/notes.v2.txt", kTextDocument, "text/plain"},
      {nullptr, "http://h/a.b.c.htm", kHtmlDocument, "text/html"},
      {nullptr, "http://h/x.tar.gz", kHtmlDocument, "text/html"},
      {nullptr, "http://h/x.gz", kTextDocument, "text/plain"},
      {nullptr, "http://h/a.b.c", kOtherDocument, "tabiro/unknown"},
      {nullptr, "http://h/trailing.", kOtherDocument, "tabiro/unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.contentType ? c.contentType : "-") + " " + c.url);
    // One file name serves all cases, and it is written anew before each read.
    std::string header = area.files() + "typed.res";
    WorkArea::write(header, std::string("HTTP/1.0 200 OK\r\n") +
                                (c.contentType ? std::string("Content-Type: ") + c.contentType + "\r\n" : ""));
    Document* doc = readResponse(c.url, "/body", header.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, c.kind);
    EXPECT_STREQ(mediaTypeName(doc->mediaType), c.mediaType);
    releaseDocument(doc);
  }
}

// An extension no rule names is looked up in the system's mime.types: a
// type of the table is that entry, a textual one text, any other stays
// unknown with its name kept for the system's viewers. A Content-Type the
// table lacks is not looked past.
TEST_F(DocumentTest, MimeTypesNameWhatNoRuleNames) {
  std::string types = area.files() + "mime.types";
  // Each line is a type followed by its extensions. The last one claims htm as well, against the
  // rule from SetUp, so that the a.htm case can show that the rule wins.
  WorkArea::write(types, "text/html tbh\ntext/x-tabiro tbx\napplication/x-tabiro tbo htm\n");
  EnvVar list("TABIRO_MIME_TYPES", types.c_str());
  struct {
    const char* contentType;
    const char* url;
    int16_t kind;
    const char* mediaType;
    // The type's own name as the table gives it, kept even where mediaType is only the general
    // entry: text/x-tabiro is shown as text/plain. It is an empty string, not null, when the table
    // did not decide.
    const char* systemType;
  } cases[] = {
      {nullptr, "http://h/a.tbh", kHtmlDocument, "text/html", "text/html"},
      {nullptr, "http://h/a.TBX", kTextDocument, "text/plain", "text/x-tabiro"},
      {nullptr, "http://h/a.b.tbo", kOtherDocument, "tabiro/unknown", "application/x-tabiro"},
      {nullptr, "http://h/a.htm", kHtmlDocument, "text/html", ""},  // the rule first
      {nullptr, "http://h/a.none", kOtherDocument, "tabiro/unknown", ""},
      {"application/x-other", "http://h/a.tbh", kOtherDocument, "tabiro/unknown", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::string header = area.files() + "typed.res";
    WorkArea::write(header, std::string("HTTP/1.0 200 OK\r\n") +
                                (c.contentType ? std::string("Content-Type: ") + c.contentType + "\r\n" : ""));
    Document* doc = readResponse(c.url, "/body", header.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->kind, c.kind);
    EXPECT_STREQ(mediaTypeName(doc->mediaType), c.mediaType);
    EXPECT_STREQ(doc->systemType, c.systemType);
    releaseDocument(doc);
  }
}

// A local file no rule names is text when its first bytes read as text.
TEST_F(DocumentTest, UntypedLocalFileThatReadsAsTextBecomesText) {
  struct {
    const char* name;
    // Strings holding a NUL need the constructor with a length. Without it "abc\0def" would end
    // after abc and read as plain ASCII, and the case would test nothing.
    std::string bytes;
    int16_t kind;
  } cases[] = {
      {"ascii", "all: x\n\tcc -o x x.c\n", kTextDocument},
      {"utf8", "\xE6\x97\xA5\xE6\x9C\xAC\n", kTextDocument},
      {"shift_jis", "\x93\xFA\x96\x7B\n", kTextDocument},
      {"euc-jp", "\xC6\xFC\xCB\xDC\x8E\xB1\n", kTextDocument},
      {"utf-16 with its mark", std::string("\xFF\xFEh\0i\0", 6), kTextDocument},
      {"empty", "", kTextDocument},
      {"a NUL", std::string("abc\0def", 7), kOtherDocument},
      {"bytes no set reads", "\x80\x80\xFD\xFF", kOtherDocument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = area.files() + "body";
    WorkArea::write(body, c.bytes);
    // Makefile has no extension, so neither a rule nor mime.types can type it and the decision is
    // left to the bytes.
    Document* doc = readResponse("file:///d/Makefile", body.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    // readResponse does not look into the body; this second step does, and it may change the kind.
    // The UTF-16 case passes in spite of its NULs because of its byte-order mark, while a NUL
    // without one makes the file other.
    typeLocalText(doc);
    EXPECT_EQ(doc->kind, c.kind);
    // Text and other documents both offer a single format, so the count holds whichever way the
    // bytes were judged.
    EXPECT_EQ(saveFormatCount(doc), 1);
    doc->bodyPath[0] = '\0';  // the fixture is not the document's to remove
    releaseDocument(doc);
  }
}

// The name Content-Disposition offers is kept in the Shift_JIS the
// browser shows; a response without one offers none.
TEST_F(DocumentTest, ContentDispositionNameIsKept) {
  // In the first case six percent-escaped UTF-8 bytes become four Shift_JIS bytes before .pdf. In
  // the second the directory part is dropped, so the offered name cannot lead out of the directory
  // the user saves to.
  struct {
    const char* header;
    const char* saveName;  // null: none
  } cases[] = {
      {"Content-Disposition: attachment; filename*=UTF-8''%E5%A0%B1%E5%91%8A.pdf\r\n",
       "\x95\xf1\x8d\x90.pdf"},
      {"Content-Disposition: attachment; filename=\"../x.zip\"\r\n", "x.zip"},
      {"Content-Type: text/plain\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    std::string header = area.files() + "h.res";
    WorkArea::write(header, std::string("HTTP/1.1 200 OK\r\n") + c.header);
    Document* doc = readResponse("http://h/get?id=1", "/body", header.c_str());
    ASSERT_NE(doc, nullptr);
    if (c.saveName) {
      ASSERT_NE(doc->saveName, nullptr);
      EXPECT_STREQ(doc->saveName, c.saveName);
    } else {
      EXPECT_EQ(doc->saveName, nullptr);
    }
    doc->bodyPath[0] = '\0';
    releaseDocument(doc);
  }
}

// A URL can come from the argument or from the header's X-Real-URI. Both are absent here, first
// with no header and then with one that names none.
TEST_F(DocumentTest, ReadResponseWithoutAnyUrlGivesNone) {
  EXPECT_EQ(readResponse(nullptr, "/body", nullptr), nullptr);
  EXPECT_EQ(readResponse(nullptr, "/body", fixture("status_only.res").c_str()), nullptr);
}

// Lines longer than any read buffer arrive whole: links must resolve
// against the real URL.
TEST_F(DocumentTest, LongHeaderLineIsReadWhole) {
  // The URL is 9 + 1500 + 4 = 1513 characters with its extension at the very end. A line cut short
  // would lose .htm, so the kind checked below would give the loss away too.
  std::string url = "http://h/" + std::string(1500, 'a') + ".htm";
  std::string header = area.files() + "long.res";
  WorkArea::write(header, "HTTP/1.0 200 OK\r\nX-Real-URI: " + url + "\r\n");
  Document* doc = readResponse("http://h/start.txt", "/body", header.c_str());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(std::string(doc->url), url);
  EXPECT_EQ(doc->kind, kHtmlDocument);
  releaseDocument(doc);
}

TEST_F(DocumentTest, NoListBlockGivesNone) {
  // The argument counts allocations from here, so 1 fails the next one. Zero switches the failure
  // off again and must follow, or it would stay armed for later code.
  hostFailAllocationAt(1);
  EXPECT_EQ(readResponse("http://h/a.htm", "/body", fixture("html_sjis.res").c_str()), nullptr);
  hostFailAllocationAt(0);
}

// Whichever allocation fails, the result is none or a whole document; the
// loop ends at the first run the failure no longer reaches.
TEST_F(DocumentTest, AnyFailedAllocationGivesNoneOrWholeDocument) {
  // Starts true only to enter the loop; afterwards it tells whether the last run reached its
  // failing allocation.
  bool fired = true;
  int n = 1;
  for (; fired; ++n) {
    SCOPED_TRACE(n);
    hostFailAllocationAt(n);
    Document* doc = readResponse("http://h/a.htm", "/body", fixture("html_sjis.res").c_str());
    // The flag is taken and the failure switched off before any check, so that nothing the checks
    // do runs with a failure still armed.
    fired = hostAllocationFailureFired();
    hostFailAllocationAt(0);
    EXPECT_TRUE(doc || fired) << "no document without a failure";
    // The step of the loop still runs after continue, so n moves on to the next allocation.
    if (doc == nullptr) continue;
    EXPECT_STREQ(doc->url, "http://h/a.htm");
    // A header lost to the failure types the page by its extension.
    if (doc->contentType) { EXPECT_STREQ(doc->contentType, "text/html; charset=x-sjis"); }
    // HTML is right on both paths: the header says text/html, and without it the htm rule gives
    // the same.
    EXPECT_EQ(doc->kind, kHtmlDocument);
    releaseDocument(doc);
  }
  // The loop leaves n one past the clean run. With failures reached at 1 and 2, run 3 is clean and
  // n ends at 4, the least value that passes; a smaller one means the injection hardly touched
  // readResponse.
  EXPECT_GT(n, 3);  // the response's record, its fields, the document
}

TEST_F(DocumentTest, SaveFormatsPerKind) {
  struct {
    const char* header;
    const char* url;
    std::vector<std::string> formats;
  } cases[] = {
      {"html_sjis.res", "http://h/", {sjis("HTMLファイル"), sjis("テキストファイル")}},
      {"status_only.res", "http://h/a.txt", {sjis("テキストファイル")}},
      {"status_only.res", "http://h/a.bin", {sjis("(任意のファイル)")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Document* doc = readResponse(c.url, "/body", fixture(c.header).c_str());
    ASSERT_NE(doc, nullptr);
    // The sizes must agree before the loop, which indexes saveFormats by the length of the
    // expected list.
    ASSERT_EQ(saveFormatCount(doc), static_cast<int>(c.formats.size()));
    for (size_t i = 0; i < c.formats.size(); ++i) EXPECT_EQ(doc->saveFormats[i], c.formats[i]);
    releaseDocument(doc);
  }
  EXPECT_EQ(saveFormatCount(messageDocument(kMessageSomeError)), 0);
}

TEST_F(DocumentTest, ReleaseRemovesTheBodyAndKeepsOtherFiles) {
  std::string body = area.work() + "_TB_AA.AAA";
  // The name differs from the body's in its last letter only, so a release that deleted by stem or
  // pattern would be caught.
  std::string other = area.work() + "_TB_AA.AAB";
  WorkArea::write(body, "text");
  WorkArea::write(other, "another document's");
  Document* doc = readResponse("http://h/a.txt", body.c_str(), nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(contentFile(doc), body.c_str());
  // A document with no title of its own is shown under its URL.
  EXPECT_STREQ(documentTitle(doc), "http://h/a.txt");
  releaseDocument(doc);
  EXPECT_FALSE(WorkArea::exists(body));
  EXPECT_TRUE(WorkArea::exists(other));
}

TEST_F(DocumentTest, MessageDocumentsAreNotSavedOrReleased) {
  Document* doc = messageDocument(kMessageFileNotFound);
  EXPECT_EQ(contentFile(doc), nullptr);
  EXPECT_EQ(std::string(documentTitle(doc)), sjis("TABIRO メッセージ"));
  EXPECT_EQ(saveDocument(doc, (area.files() + "out").c_str(), 0), -1);
  // Message documents are shared: the release must leave this one intact, which is why doc may
  // still be read on the next line and the same pointer comes back after it.
  releaseDocument(doc);
  EXPECT_EQ(doc->kind, kMessageDocument);
  EXPECT_EQ(messageDocument(kMessageFileNotFound), doc);
}

TEST_F(DocumentTest, SavingTextAndOtherCopiesTheBody) {
  area.fakeComspec();
  for (const char* url : {"http://h/a.txt", "http://h/a.bin"}) {
    SCOPED_TRACE(url);
    // Written inside the loop because the release at the end of each pass removes the body.
    std::string body = area.work() + "_TB_AA.AAA";
    WorkArea::write(body, std::string("body of ") + url);
    Document* doc = readResponse(url, body.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    std::string out = area.files() + "saved";
    EXPECT_EQ(saveDocument(doc, out.c_str(), 1), 0);
    EXPECT_EQ(WorkArea::read(out), std::string("body of ") + url);
    // A failed save must be reported and still leave the document fit to be released.
    EXPECT_NE(saveDocument(doc, (area.root + "/no/such/dir/x").c_str(), 0), 0);
    releaseDocument(doc);
    // Removed so that the next pass cannot read this pass's copy if its own save writes nothing.
    unlink(out.c_str());
  }
}

}  // namespace
