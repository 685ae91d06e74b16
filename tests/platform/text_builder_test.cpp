// The growing text: pieces across growths, the empty text, reserved room,
// and a refused growth that leaves nothing behind.
#include "platform/text_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/memory.h"
#include "support/fresh_memory.h"

namespace {

std::string taken(TextBuilder* b) {
  char* text = builderTake(b);
  std::string s = text ? text : "(null)";
  hostFree(text);
  return s;
}

}  // namespace

TEST(TextBuilder, PiecesAcrossGrowths) {
  TextBuilder b;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    std::string piece = std::to_string(i) + (i % 7 ? "," : "\n");
    if (i % 3 == 0)
      builderPutText(&b, piece.c_str());
    else
      builderPut(&b, piece.data(), piece.size());
    builderPutByte(&b, 'x');
    expected += piece + "x";
  }
  builderPut(&b, "ab\0cd", 5);  // bytes, not a C string
  expected.append("ab\0cd", 5);
  ASSERT_EQ(b.length, expected.size());
  EXPECT_EQ(b.data[b.length], '\0');
  EXPECT_EQ(std::string(b.data, b.length), expected);
  EXPECT_EQ(taken(&b).size(), expected.size() - 3);  // up to the NUL in the bytes
  EXPECT_EQ(b.data, nullptr);  // the builder gave its text away
}

TEST(TextBuilder, NothingPutIsAnEmptyText) {
  TextBuilder b;
  EXPECT_EQ(taken(&b), "");
  TextBuilder c;
  builderPut(&c, "", 0);
  EXPECT_EQ(taken(&c), "");
}

// Room reserved is one block: the text fills it without another.
TEST(TextBuilder, ReservedRoomTakesNoFurtherBlock) {
  FreshHostMemory memory;
  TextBuilder b;
  builderReserve(&b, 300);
  hostFailAllocationAt(1);
  std::string text(300, 'r');
  builderPut(&b, text.data(), text.size());
  EXPECT_FALSE(b.failed);
  hostFailAllocationAt(0);
  EXPECT_EQ(taken(&b), text);
}

// A refused growth frees what was built; later pieces change nothing and
// the text is null (ASan sees any block left behind).
TEST(TextBuilder, RefusedGrowthLeavesNull) {
  FreshHostMemory memory;
  for (int failing = 1; failing <= 3; ++failing) {
    TextBuilder b;
    hostFailAllocationAt(failing);
    for (int i = 0; i < 100; ++i) builderPutText(&b, "0123456789");
    hostFailAllocationAt(0);
    EXPECT_TRUE(b.failed) << failing;
    builderPutText(&b, "more");
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(taken(&b), "(null)") << failing;
  }
  TextBuilder small;
  builderPutText(&small, "kept");
  builderFree(&small);
  EXPECT_EQ(small.data, nullptr);
}

// A length no block can hold fails instead of wrapping into a small block.
TEST(TextBuilder, LengthThatWouldWrapFails) {
  TextBuilder b;
  builderPutText(&b, "abc");
  builderPut(&b, "x", SIZE_MAX - 1);
  EXPECT_TRUE(b.failed);
  EXPECT_EQ(taken(&b), "(null)");
  TextBuilder r;
  builderReserve(&r, SIZE_MAX);
  EXPECT_TRUE(r.failed);
  builderFree(&r);
}
