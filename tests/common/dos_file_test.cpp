/*
 * Runs the dosOpen family against real files in a scratch directory. The fixture writes and reads
 * file contents through C++ streams, so the calls under test are checked by other means than
 * themselves. Handles are closed before get() looks at a file, so that the finished contents are
 * compared.
 */
#include "common/dos_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"

namespace {

class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test builds paths from an
    // empty directory name.
    ASSERT_FALSE(scratch_.path.empty());
    dir = scratch_.path;
  }
  std::string put(const char* name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  ScratchDir scratch_{"dosfile"};
  std::string dir;
};

TEST_F(DosFile, CreateModeTruncatesAndOpenNeedsAFile) {
  std::string path = put("A.TXT", "old contents");
  int h = dosOpen(path.c_str(), kDosCreateMode);
  ASSERT_GE(h, 0);
  dosClose(h);
  EXPECT_EQ("", get(path));
  EXPECT_EQ(-1, dosOpen((dir + "/MISSING").c_str(), 0));
  // Mode 14 makes the missing file, where mode 0 just above gave -1.
  h = dosOpen((dir + "/NEW").c_str(), 14);
  ASSERT_GE(h, 0);
  dosClose(h);
  EXPECT_EQ("", get(dir + "/NEW"));
}

TEST_F(DosFile, ShortReadIsAFailureWithTheBytesKept) {
  std::string data(60, 'x');
  data += std::string(40, 'y');
  int h = dosOpen(put("B", data).c_str(), 0);
  ASSERT_GE(h, 0);
  char buffer[100] = {};
  EXPECT_EQ(0, dosRead(buffer, 60, h));
  // Of the 100 bytes 60 are read, so 40 remain: the call reports -1 but still puts those 40 at the
  // front of the buffer.
  EXPECT_EQ(-1, dosRead(buffer, 100, h));
  EXPECT_EQ(std::string(40, 'y'), std::string(buffer, 40));
  EXPECT_EQ(0, dosRead(buffer, 0, h));
  dosClose(h);
}

TEST_F(DosFile, LengthLeavesThePositionAlone) {
  std::string data = "0123456789";
  int h = dosOpen(put("C", data).c_str(), 0);
  ASSERT_GE(h, 0);
  char buffer[4] = {};
  ASSERT_EQ(0, dosRead(buffer, 3, h));
  EXPECT_EQ(10, dosFileLength(h));
  // Continues at offset 3 and gets "345"; a length call that moved the position would break this.
  ASSERT_EQ(0, dosRead(buffer, 3, h));
  EXPECT_EQ("345", std::string(buffer, 3));
  dosClose(h);
  EXPECT_EQ(-1, dosFileLength(-1));
}

// Files far beyond 64 KB move in one call, both ways.
TEST_F(DosFile, LargeBlocksRoundTrip) {
  std::string data(300000, '\0');
  // 7 is odd, so the pattern runs through all 256 byte values before repeating, and a changed or
  // shifted byte shows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  std::string path = dir + "/BIG";
  int h = dosOpen(path.c_str(), kDosCreateMode);
  ASSERT_GE(h, 0);
  EXPECT_EQ(0, dosWrite(data.data(), data.size(), h));
  EXPECT_EQ(int64_t(data.size()), dosFileLength(h));
  dosClose(h);
  h = dosOpen(path.c_str(), 0);
  std::string back(data.size(), '\0');
  EXPECT_EQ(0, dosRead(back.data(), back.size(), h));
  EXPECT_EQ(data, back);
  EXPECT_EQ(-1, dosWrite("x", 1, h));  // opened for reading only
  dosClose(h);
}

TEST_F(DosFile, WriteModeOpensExistingFileWithoutTruncating) {
  std::string path = put("D", "abcdef");
  int h = dosOpen(path.c_str(), 1);
  ASSERT_GE(h, 0);
  EXPECT_EQ(0, dosWrite("XY", 2, h));
  char c;
  EXPECT_EQ(-1, dosRead(&c, 1, h));  // write-only
  dosClose(h);
  EXPECT_EQ("XYcdef", get(path));
}

}  // namespace
