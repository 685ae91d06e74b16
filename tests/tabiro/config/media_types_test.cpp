/*
 * Drives the media type table and the extension rules with short definition texts. Most tests read
 * a text, then inspect the result through look-ups or through probe("types"), which lists each
 * name and id in table order. A new type starts as a copy of a template that "[mediatype default]"
 * edits. The later tests make allocations fail and check what the table, the rules and the
 * template still hold.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/memory.h"
#include "support/fresh_memory.h"
#include "support/host_code.h"
#include "support/sjis.h"
#include "tests/tabiro/config/config_fixture.h"

namespace {

class MediaTypesTest : public ConfigTest {
 protected:
  // A failed ASSERT leaves only this helper, so the calling test still runs on to its own checks.
  void readOk(const std::string& file) {
    int code;
    ASSERT_EQ(read(file, &code), 0) << code;
  }
};

// The ids do not follow the list order, and a new type is appended with ids from 8 on. Tests
// therefore add "name:8 " to this text to describe a grown table.
const char kBuiltIn[] = "tabiro/unknown:0 tabiro/message:3 text/html:1 text/plain:2 ";

TEST_F(MediaTypesTest, BuiltInTableAndLookUps) {
  readOk("[general]\n101 3\n");
  EXPECT_EQ(probe("types"), kBuiltIn);
  // A null in found separates the two look-ups: findMediaType answers null, while mediaTypeFor
  // falls back to "tabiro/unknown". The text is cut at a semicolon or blank and compared whole, so
  // "text/htm" does not match "text/html".
  struct { const char* text; const char* found; } cases[] = {
      {"TEXT/HTML", "text/html"},
      {"text/html; charset=Shift_JIS", "text/html"},
      {"text/plain charset", "text/plain"},
      {"tabiro/message", "tabiro/message"},
      {"image/gif", nullptr},
      {"", nullptr},
      {"text/htm", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MediaType* t = findMediaType(c.text);
    EXPECT_STREQ(t ? mediaTypeName(t) : nullptr, c.found);
    EXPECT_STREQ(mediaTypeName(mediaTypeFor(c.text)), c.found ? c.found : "tabiro/unknown");
  }
  EXPECT_EQ(std::string(displayName(mediaTypeFor("x"))), sjis("不明"));
}

// Codes 310, 312 and 313 set the label, first command and second command of viewer 1; 320 and 322
// do the same for label and first command of viewer 2. What neither the section nor the template
// gives stays null.
TEST_F(MediaTypesTest, NewEntryCopiesTheTemplate) {
  readOk("[mediatype image/gif]\n310 'View'\n312 'view %F'\n");
  MediaType* gif = findMediaType("image/gif");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->id, 8);
  EXPECT_EQ(std::string(displayName(gif)), sjis("デフォルト設定"));
  EXPECT_STREQ(viewerLabel(gif, 1), "View");
  EXPECT_STREQ(viewerCommand1(gif, 1), "view %F");
  EXPECT_EQ(viewerCommand2(gif, 1), nullptr);
  EXPECT_EQ(viewerLabel(gif, 2), nullptr);
  EXPECT_EQ(viewerLabel(gif, 7), nullptr);
  EXPECT_EQ(probe("types"), std::string(kBuiltIn) + "image/gif:8 ");
}

// Reopening ignores case, keeps what was set before and uses up no id: label 'A' survives beside
// the new command, and image/jpeg gets 10, not 11.
TEST_F(MediaTypesTest, RepeatedNameReopensTheEntry) {
  readOk("[mediatype image/gif]\n310 'A'\n[mediatype image/png]\n"
         "[mediatype IMAGE/GIF]\n313 'second'\n[mediatype image/jpeg]\n");
  EXPECT_EQ(probe("types"), std::string(kBuiltIn) + "image/gif:8 image/png:9 image/jpeg:10 ");
  MediaType* gif = findMediaType("image/gif");
  EXPECT_STREQ(viewerLabel(gif, 1), "A");
  EXPECT_STREQ(viewerCommand2(gif, 1), "second");
}

// The template is copied when an entry is created. "early/x" existed before the change and
// text/html is built in, so neither gains viewer 2, although text/html is reopened afterwards.
TEST_F(MediaTypesTest, DefaultTemplateReachesOnlyLaterEntries) {
  readOk("[mediatype early/x]\n[mediatype default]\n301 'Any'\n320 'Desk'\n322 'open %F'\n"
         "[mediatype late/x]\n[mediatype text/html]\n");
  EXPECT_EQ(viewerLabel(findMediaType("early/x"), 2), nullptr);
  MediaType* late = findMediaType("late/x");
  EXPECT_STREQ(displayName(late), "Any");
  EXPECT_STREQ(viewerLabel(late, 2), "Desk");
  EXPECT_STREQ(viewerCommand1(late, 2), "open %F");
  EXPECT_EQ(viewerLabel(findMediaType("text/html"), 2), nullptr);
  EXPECT_EQ(findMediaType("default"), nullptr);  // the template is not in the list
  // The entry's own copy: changing the template later leaves it alone.
  readOk("[mediatype default]\n320 'Changed'\n");
  // The pointer from before the second read is still good, because reading adds to the table
  // instead of rebuilding it.
  EXPECT_STREQ(viewerLabel(late, 2), "Desk");
}

// The name is stored whole but no look-up matches it. The second section therefore cannot find the
// first and adds a duplicate, which is why both ids 8 and 9 appear.
TEST_F(MediaTypesTest, NameLongerThan31IsNeverFound) {
  std::string name = "application/" + std::string(25, 'x');  // 37 characters
  readOk("[mediatype " + name + "]\n[mediatype " + name + "]\n");
  EXPECT_EQ(findMediaType(name.c_str()), nullptr);
  EXPECT_EQ(probe("types"), std::string(kBuiltIn) + name + ":8 " + name + ":9 ");
}

// Only the name changes; the id stays kHtmlId, so whatever goes by the id still sees the same
// type.
TEST_F(MediaTypesTest, Code300RenamesAnEntry) {
  readOk("[mediatype text/html]\n300 'text/x-html'\n");
  EXPECT_EQ(findMediaType("text/html"), nullptr);
  EXPECT_EQ(findMediaType("text/x-html")->id, kHtmlId);
}

// The menu shows every display name from Shift_JIS, the file's code, so
// the built-in ones are held in it under a UTF-8 host too.
TEST_F(MediaTypesTest, DisplayNamesAreShiftJisUnderEitherHostCode) {
  for (TextCode code : {TextCode::kShiftJis, TextCode::kUtf8}) {
    HostCodeScope scope(code);
    releaseMediaTable(&currentMediaTable());  // opened anew as a run opens it, in the host's code
    openMediaTable(&currentMediaTable());
    readOk("[mediatype application/pdf]\n301 '" + sjis("PDF 文書") + "'\n");
    EXPECT_EQ(displayName(mediaTypeFor("tabiro/unknown")), sjis("不明"));
    EXPECT_EQ(displayName(mediaTypeFor("text/plain")), std::string("TEXT"));
    EXPECT_EQ(displayName(mediaTypeFor("application/pdf")), sjis("PDF 文書"));
    EXPECT_EQ(displayName(mediaTypeTemplate()), sjis("デフォルト設定"));
  }
}

TEST_F(MediaTypesTest, ExtensionRules) {
  // Code 11 is accepted inside a media type's section too and adds to the one rule list. Blanks or
  // tabs part the words, and what follows the type, the "x" here, is ignored. The asked extension
  // is not shortened as the stored one is, so "jpegimage" misses the rule kept as "jpegima".
  readOk("[mediatype image/jpeg]\n11 HTM text/html\n11\tjpegimage  image/jpeg x\n"
         "11 htm text/plain\n11 txt no/such\n");
  struct { const char* ext; const char* type; } cases[] = {
      {"htm", "text/html"},     // any case; the first rule wins
      {"HTM", "text/html"},
      {"jpegima", "image/jpeg"},  // only the first 7 characters were kept
      {"jpegimage", "tabiro/unknown"},
      {"txt", "tabiro/unknown"},  // a rule naming an unknown type answers the head
      {"gif", "tabiro/unknown"},
      {"", "tabiro/unknown"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(mediaTypeName(mediaTypeForExtension(c.ext)), c.type) << c.ext;
}

TEST_F(MediaTypesTest, ExtensionRuleWithAMissingWordFails) {
  for (const char* line : {"11\n", "11 htm\n", "11 htm \t\n", "11   \n"}) {
    FreshConfiguration fresh;
    int code;
    EXPECT_EQ(read(std::string("[general]\n") + line, &code), 2) << line;
    EXPECT_EQ(code, kDefSyntax);
    EXPECT_EQ(extensionRules(), nullptr) << line;
  }
}

TEST_F(MediaTypesTest, NoMemoryForANewEntryIsError9) {
  int code;
  // The argument picks which coming allocation fails, counted from 1; 0 turns the failure off
  // again before the table is inspected.
  hostFailAllocationAt(1);
  EXPECT_EQ(read("[mediatype image/gif]\n", &code), 1);
  hostFailAllocationAt(0);
  EXPECT_EQ(code, kDefNoMemory);
  EXPECT_EQ(probe("types"), kBuiltIn);
}

TEST_F(MediaTypesTest, NoMemoryForAnEntryNameLeavesItUnfindable) {
  int code;
  hostFailAllocationAt(4);  // the entry, the template's two texts, then the name
  EXPECT_EQ(read("[mediatype image/gif]\n", &code), 0);
  hostFailAllocationAt(0);
  EXPECT_EQ(findMediaType("image/gif"), nullptr);
  // The nameless entry stays in the list, shown as "-", and still takes id 8, so look-ups must
  // pass over an entry without a name.
  EXPECT_EQ(probe("types"), std::string(kBuiltIn) + "-:8 ");
}

// Unlike a new entry, a rule that finds no memory does not stop the read: the result is 0 and only
// that rule is lost.
TEST_F(MediaTypesTest, NoMemoryForARuleIgnoresTheLine) {
  int code;
  hostFailAllocationAt(1);
  EXPECT_EQ(read("[general]\n11 htm text/html\n", &code), 0);
  hostFailAllocationAt(0);
  EXPECT_EQ(extensionRules(), nullptr);
}

// Under a bound too small for any entry the table stays empty; every later
// look-up must keep the template it has (and its texts, which LSan watches).
TEST_F(MediaTypesTest, NoMemoryForTheBuiltInsKeepsTheTemplate) {
  // The bound has to stand before the configuration is opened anew, or the built-in entries would
  // already have their memory.
  auto bound = std::make_unique<MemoryBound>("100");
  FreshConfiguration fresh;
  int code;
  int result = read("[mediatype default]\n301 'Mine'\n", &code);
  bool empty = mediaTypeList() == nullptr;
  // Code 301 fills strings[1]. The outcome is copied into locals so that the bound can be lifted
  // before anything is checked.
  std::string display = mediaTypeTemplate()->strings[1] ? mediaTypeTemplate()->strings[1] : "-";
  bound.reset();
  EXPECT_EQ(result, 0) << code;
  EXPECT_TRUE(empty);
  EXPECT_EQ(display, "Mine");
}

}  // namespace
