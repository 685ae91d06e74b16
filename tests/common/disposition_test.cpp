/*
 * Checks how a file name is taken out of a Content-Disposition value. The table pairs a header
 * value with the wanted name and UTF-8 flag, or with a null name where the call must return -1 and
 * nothing else is compared. A second test covers a buffer too small for the name.
 */
#include "common/disposition.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DispositionFileName, NameOfTheHeader) {
  struct {
    const char* value;
    const char* name;  // null: none
    bool utf8;
  } cases[] = {
      {"attachment; filename=report.pdf", "report.pdf", false},
      {"attachment; filename=\"my report.pdf\"", "my report.pdf", false},
      {"attachment; FILENAME = \"a\\\"b.txt\"", "a\"b.txt", false},
      {"attachment; filename*=UTF-8''%E5%A0%B1%E5%91%8A.pdf", "\xE5\xA0\xB1\xE5\x91\x8A.pdf", true},
      // filename* wins, in either order.
      {"attachment; filename=\"plain.pdf\"; filename*=UTF-8''better.pdf", "better.pdf", true},
      {"attachment; filename*=UTF-8''better.pdf; filename=\"plain.pdf\"", "better.pdf", true},
      {"attachment; filename=\"\xE5\xA0\xB1.pdf\"", "\xE5\xA0\xB1.pdf", true},
      {"attachment; filename*=iso-8859-1'en'caf%E9.txt", "caf\xE9.txt", false},
      // Never a directory of the server's choosing.
      {"attachment; filename=\"../../.bashrc\"", ".bashrc", false},
      {"attachment; filename=\"C:\\\\dir\\\\x.txt\"", "x.txt", false},
      {"attachment; filename=\"..\"", nullptr, false},
      {"attachment; filename=\"dir/\"", nullptr, false},
      {"attachment; filename=\"\"", nullptr, false},
      {"attachment", nullptr, false},
      {"inline; name=\"x.txt\"", nullptr, false},
      {"attachment; filename*=no-quotes.txt", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    char out[256];
    // Starts at false, so only the rows that want true prove that the call writes the flag.
    bool utf8 = false;
    if (!c.name) {
      EXPECT_EQ(dispositionFileName(c.value, out, sizeof out, &utf8), -1);
      continue;
    }
    // A wrong result ends the test here, because out is uninitialised and could not be read as a
    // string below.
    ASSERT_EQ(dispositionFileName(c.value, out, sizeof out, &utf8), 0);
    EXPECT_EQ(std::string(out), c.name);
    EXPECT_EQ(utf8, c.utf8);
  }
}

TEST(DispositionFileName, NameThatDoesNotFitIsNone) {
  // Room for seven characters and the terminator: the 17 characters of the first name give -1, not
  // a shortened name.
  char out[8];
  bool utf8 = false;
  EXPECT_EQ(dispositionFileName("attachment; filename=longer-than-eight", out, sizeof out, &utf8),
            -1);
  EXPECT_EQ(dispositionFileName("attachment; filename=short", out, sizeof out, &utf8), 0);
  EXPECT_STREQ(out, "short");
}

}  // namespace
