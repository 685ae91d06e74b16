/*
 * Tests finding a media type by file extension, first in a single mime.types line, then across
 * files. TABIRO_MIME_TYPES, when set, gives the files to search in order, and the first one that
 * knows the extension decides; when unset, .mime.types under HOME is among those searched.
 */
#include "tabiro/config/mime_types_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/env_var.h"
#include "support/scratch_dir.h"

namespace {

// Extensions match whole and in any case: "CXX" finds "cxx", but "c" does not match "cc". A "#"
// ends the line even in its middle, and a first word without a slash is no type.
TEST(MimeTypesLine, TheTypeOfALineThatGivesTheExtension) {
  struct {
    const char* line;
    const char* ext;
    const char* type;  // null: no answer
  } cases[] = {
      {"image/webp\t\t\twebp", "webp", "image/webp"},
      {"text/x-c++src  c++ cpp cxx cc", "CXX", "text/x-c++src"},
      {"text/x-c++src  c++ cpp cxx cc", "c", nullptr},
      {"application/x-x  a # b", "b", nullptr},
      {"# image/webp webp", "webp", nullptr},
      {"image/webp", "webp", nullptr},
      {"webp webp", "webp", nullptr},
      {"", "webp", nullptr},
      {"image/webp webp", "", nullptr},
  };
  for (const auto& c : cases) {
    char type[64] = "";
    bool found = readMimeTypesLine(c.line, c.ext, type, sizeof type);
    EXPECT_EQ(found ? std::string(type) : std::string("-"), c.type ? c.type : "-") << c.line;
  }
  // "image/webp" needs 11 bytes with its terminator; a type that does not fit is refused, not cut.
  char small[4];
  EXPECT_FALSE(readMimeTypesLine("image/webp webp", "webp", small, sizeof small));
}

TEST(MimeTypesFiles, HomeFirstAndTheListInTheirPlace) {
  ScratchDir dir("mime_types");
  dir.write(".mime.types", "# mine\napplication/x-mine  tbmine shared\n");
  std::string other = dir.write("other", "application/x-other shared tbother\n");
  char type[64];
  {
    EnvVar list("TABIRO_MIME_TYPES", nullptr), home("HOME", dir.path.c_str());
    ASSERT_EQ(systemTypeForExtension("tbmine", type, sizeof type), 0);
    EXPECT_STREQ(type, "application/x-mine");
  }
  // Both files list "shared", so the order in the variable decides it. HOME's file is found here
  // only because it is named last in the list.
  EnvVar list("TABIRO_MIME_TYPES", (dir.at("missing") + ":" + other + ":" + dir.at(".mime.types")).c_str());
  ASSERT_EQ(systemTypeForExtension("shared", type, sizeof type), 0);
  EXPECT_STREQ(type, "application/x-other");
  ASSERT_EQ(systemTypeForExtension("tbmine", type, sizeof type), 0);
  EXPECT_STREQ(type, "application/x-mine");
  EXPECT_EQ(systemTypeForExtension("nowhere", type, sizeof type), -1);
}

}  // namespace
