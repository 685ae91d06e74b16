// The order as the browser writes it, field by field through the shared
// rows, read by the extractor's own reader: each field lands in its
// setting (a row misspelt on either side would leave one unset).
#include <gtest/gtest.h>

#include <string>

#include "platform/textstream.h"
#include "protocol/tagsift_order.h"
#include "support/scratch_dir.h"
#include "tagsift/settings.h"

TEST(TagsiftOrderFields, WrittenByTheRowsReadIntoTheSettings) {
  ScratchDir dir;
  std::string path = dir.at("__ORDER_");
  TextStream* out = textOpen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  const char* values[kSiftFieldCount] = {"/w/_TB_AA.AAA", "http://h/a b/p.htm", "/w/",
                                         "/w/__FRAG__"};
  for (int f = 0; f < kSiftFieldCount; ++f)
    ASSERT_EQ(writeSiftField(out, SiftField(f), values[f]), 0) << f;
  ASSERT_EQ(textClose(out), 0);

  FieldList* order = nullptr;
  readOrderFile(path.c_str(), &order);
  ASSERT_NE(order, nullptr);
  CommandLine line{};
  line.orderPath = path.c_str();
  RunSettings s = settingsFrom(line, &order);
  EXPECT_STREQ(s.target, values[kSiftTarget]);
  EXPECT_STREQ(s.baseUrl, values[kSiftBaseUri]);
  EXPECT_STREQ(s.outputPrefix, values[kSiftOutputPath]);
  EXPECT_STREQ(s.fragmentPath, values[kSiftFragmentOutput]);
  freeFieldList(&order);
}
