// Each text of the table gives exactly the Shift_JIS bytes the program
// printed when its texts were written out byte by byte; those bytes are
// kept here as the record.
#include "companions/tbcmd/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TbcmdTexts, BytesAsPrintedBefore) {
  const struct {
    TbcmdText id;
    const char* bytes;
  } records[] = {
      {kSourceUnreadableText,
       "\x83\x52\x83\x73\x81\x5b\x8c\xb3\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"},
      {kDestinationUnwritableText,
       "\x83\x52\x83\x73\x81\x5b\x90\xe6\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc"
       "\x82\xb9\x82\xf1"},
      {kOntoItselfText,
       "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x82\xbb\x82\xea\x8e\xa9\x90\x67\x82\xc9"
       "\x83\x52\x83\x73\x81\x5b\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab"
       "\x82\xdc\x82\xb9\x82\xf1"},
      {kSyntaxText, "\x8d\x5c\x95\xb6\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7"},
      {kNoShellText,
       "\x83\x56\x83\x46\x83\x8b\x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9"
       "\x82\xf1"},
      {kUsageText, "\x8e\x67\x82\xa2\x95\xfb"},
  };
  ASSERT_EQ(std::size(records), size_t(kTbcmdTextCount));
  for (const auto& r : records) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(std::string(tbcmdText(r.id)), r.bytes);
  }
}

}  // namespace
