// The file name the save dialog offers: the server's, else the URL's last
// segment, cut whole and never holding a control byte.
#include "tabiro/core/session/save_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "support/sjis.h"
#include "tabiro/core/base/document_record.h"

namespace {

TEST(DefaultFileName, LastPathSegment) {
  struct {
    std::string url;
    std::string name;
  } cases[] = {
      {"http://example.test/dir/page.htm?x=1", "page.htm"},
      {"http://example.test/a.htm#part", "a.htm"},
      {"http://example.test/dir/", "index.html"},
      {"http://example.test/", "index.html"},
      {"http://example.test", ""},
      {"file:///home/u/notes.txt", "notes.txt"},
      {"http://example.test/a\x1b[2Jb\x7F.htm", "a%1B[2Jb%7F.htm"},
      {"http://example.test/" + std::string(300, 'n'), std::string(kHostNameMax, 'n')},
      // A cut never leaves half a double-byte character.
      {"http://example.test/" + std::string(kHostNameMax - 1, 'n') + sjis("漢字"),
       std::string(kHostNameMax - 1, 'n')},
  };
  for (const auto& t : cases) {
    Document doc = {};
    doc.url = const_cast<char*>(t.url.c_str());
    char name[kHostPathField];
    defaultFileName(&doc, name, sizeof name);
    EXPECT_EQ(name, t.name) << t.url;
  }
}

// Content-Disposition's name comes first, whatever the URL says.
TEST(DefaultFileName, OfferedNameFirst) {
  struct {
    const char* offered;
    std::string name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"\x95\xf1\x8d\x90.txt", "\x95\xf1\x8d\x90.txt"},  // Shift_JIS kept
      {"a\x1b[2J.txt", "a%1B[2J.txt"},
  };
  for (const auto& t : cases) {
    Document doc = {};
    doc.url = const_cast<char*>("http://example.test/download?id=7");
    doc.saveName = const_cast<char*>(t.offered);
    char name[kHostPathField];
    defaultFileName(&doc, name, sizeof name);
    EXPECT_EQ(name, t.name) << t.offered;
  }
}

}  // namespace
