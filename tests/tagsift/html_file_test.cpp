// Loading the page: in place for a regular file, read for what cannot be
// mapped, always followed by the end mark; changes never reach the file.
#include "tagsift/html_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/memory.h"
#include "support/fresh_memory.h"
#include "tagsift/run_helper.h"

namespace {

TEST(HtmlFile, RegularFileIsSeenInPlaceWithItsEndMark) {
  ScratchDir dir;
  // Lengths around a page boundary: the end mark needs a byte past it.
  for (size_t length : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(70000)}) {
    std::string bytes(length, 'x');
    for (size_t i = 0; i < length; i += 7) bytes[i] = char('a' + i % 26);
    dir.write("page.htm", bytes);
    LoadedPage page;
    ASSERT_EQ(loadHtmlFile(dir.at("page.htm").c_str(), &page), 0) << length;
    EXPECT_EQ(page.length, length);
    EXPECT_EQ(std::string(page.text, page.length), bytes) << length;
    EXPECT_EQ(page.text[length], '\x1a') << length;
    // The scanner writes into links; the file must not change.
    if (length) page.text[0] = '_';
    releaseHtmlFile(&page);
    EXPECT_EQ(dir.read("page.htm"), bytes) << length;
  }
}

TEST(HtmlFile, MissingFileOrDirectoryFails) {
  ScratchDir dir;
  LoadedPage page;
  EXPECT_EQ(loadHtmlFile(dir.at("none.htm").c_str(), &page), -1);
  EXPECT_EQ(loadHtmlFile(dir.path.c_str(), &page), -1);
}

// A sysfs file claims a page of length, cannot be mapped and reads short:
// the bytes that came are the text.
TEST(HtmlFile, UnmappableFileIsReadAndAShortReadIsNoError) {
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  LoadedPage page;
  if (loadHtmlFile(path, &page) != 0) GTEST_SKIP() << "no " << path;
  EXPECT_FALSE(page.mapped);
  EXPECT_GT(page.length, 0u);
  EXPECT_LT(page.length, 4096u);
  EXPECT_EQ(page.text[page.length - 1], '\n');
  EXPECT_EQ(page.text[page.length], '\x1a');
  releaseHtmlFile(&page);
}

TEST(HtmlFile, CutToTheMemoryBound) {
  ScratchDir dir;
  dir.write("page.htm", "0123456789abcdef");
  LoadedPage page, tiny;
  int result, tinyResult;
  {
    MemoryBound bound("9");
    result = loadHtmlFile(dir.at("page.htm").c_str(), &page);
  }
  {
    MemoryBound bound("1");
    tinyResult = loadHtmlFile(dir.at("page.htm").c_str(), &tiny);
  }
  ASSERT_EQ(result, 0);
  EXPECT_EQ(std::string(page.text, page.length + 1), "01234567\x1a");
  releaseHtmlFile(&page);
  ASSERT_EQ(tinyResult, 0);
  EXPECT_EQ(tiny.length, 0u);
  EXPECT_EQ(tiny.text[0], '\x1a');
  releaseHtmlFile(&tiny);
}

}  // namespace
