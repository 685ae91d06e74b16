// Each text of the table gives exactly the Shift_JIS bytes the program
// printed when its texts were written out byte by byte; those bytes are
// kept here as the record.
#include "tagsift/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up each row's id with tagsiftText and compares the whole string, so the %s places and line
// ends count as well as the Shift_JIS bytes.
TEST(TagsiftTexts, BytesAsPrintedBefore) {
  const struct {
    TagsiftText id;
    // A hex escape takes in every hex digit after it, so a literal is split where the next byte is
    // a letter such as B or F: "\x81" "B" gives the two bytes 0x81 0x42, while "\x81B" would be
    // one escape too large for a char.
    const char* bytes;
  } records[] = {
      {kVersionText, "TAGSIFT v0.2d  for MS-DOS/PC-Engine\n\n"},
      {kUsageText, "\x8f\x91\x8e\xae\x81" "F TAGSIFT file base-url\n"
                   "       TAGSIFT @orderfile\n"},
      {kOpenFailedText,
       "%s \x82\xaa\x83I\x81[\x83v\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B"},
      {kBadLineText,
       "%s \x93\xe0\x82\xcc\x88\xc8\x89\xba\x82\xcc\x8ds\x82\xaa\x95s\x93K\x93\x96\x82\xc5"
       "\x82\xb7\x81" "B"},
      {kNoMemoryText,
       "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B"},
      {kNoTargetText,
       "\x89\xf0\x90\xcd\x91\xce\x8f\xdb\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82"
       "\xbe\x82\xb3\x82\xa2\x81" "B"},
      {kCannotReadText, "%s \x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
      {kPrefixTooLongText,
       "\x8fo\x97\xcd\x90\xe6 %s \x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7\x81" "B"},
      {kCannotWriteText,
       "%s \x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81" "B"},
      {kProgressText, "[\x89\xf0\x90\xcd\x91\xce\x8f\xdb] %s\n[BaseURI] %s\n"},
      {kDoneText, "[\x8a\xae\x97\xb9]\n"},
      {kUnknownOptionText, "%s \x82\xcd\x92m\x82\xe7\x82\xc8\x82\xa2\x83I\x83v\x83V\x83\x87\x83\x93\x82\xc5\x82\xb7\x81" "B"},
      {kUserInfoMarkText, "\x81\x63"},
  };
  // A text added to the table needs its row here too: with 13 rows, a count of 14 stops the test
  // before the loop.
  ASSERT_EQ(std::size(records), size_t(kTagsiftTextCount));
  for (const auto& r : records) {
    // Names the row by its id.
    SCOPED_TRACE(r.id);
    EXPECT_EQ(std::string(tagsiftText(r.id)), r.bytes);
  }
}

}  // namespace
