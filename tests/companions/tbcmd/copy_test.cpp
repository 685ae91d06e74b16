// The built-in copy on real files in a private directory.
#include "companions/tbcmd/copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/scratch_dir.h"

namespace {

// Names are resolved inside the scratch directory, and copy() leaves the system error in error_
// for the test to inspect after a failure.
class CopyTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test builds paths from an
  // empty directory name.
  void SetUp() override { ASSERT_FALSE(dir_.path.empty()); }
  std::string path(const std::string& name) { return dir_.at(name); }
  void put(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
  std::string get(const std::string& name) { return dir_.read(name); }
  CopyResult copy(const std::string& from, const std::string& to) {
    return copyFileBytes(path(from).c_str(), path(to).c_str(), &error_);
  }
  ScratchDir dir_{"tbcmd_copy"};
  int error_ = 0;
};

// Bytes a text-mode copy would change: CR LF, a lone LF, 0x1A, NUL, a
// Shift_JIS pair.
const std::string kBinary("a\r\nb\nc\x1a" "d\0e\x83\x65", 12);

TEST_F(CopyTest, CopiesEveryByteAndOverwritesALongerFile) {
  put("src", kBinary);
  EXPECT_EQ(copy("src", "new"), kCopyOk);
  EXPECT_EQ(get("new"), kBinary);
  // The old file is far longer than the 12 source bytes, so a copy that did not cut it would leave
  // z's after them.
  put("old", std::string(100000, 'z'));
  EXPECT_EQ(copy("src", "old"), kCopyOk);
  EXPECT_EQ(get("old"), kBinary);
}

TEST_F(CopyTest, LargeFileCopiesWhole) {
  std::string big;
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats, so each
  // byte value occurs in the data.
  for (int i = 0; i < 300000; ++i) big += char(i * 7);
  put("big", big);
  EXPECT_EQ(copy("big", "big2"), kCopyOk);
  EXPECT_EQ(get("big2"), big);
}

TEST_F(CopyTest, DirectoryDestinationReceivesTheSourceName) {
  put("page.htm", "x");
  mkdir(path("saved").c_str(), 0700);
  EXPECT_EQ(copy("page.htm", "saved"), kCopyOk);
  EXPECT_EQ(get("saved/page.htm"), "x");
}

TEST_F(CopyTest, OntoItselfIsRefusedAndTheFileKept) {
  put("same", kBinary);
  EXPECT_EQ(copy("same", "same"), kCopyOntoItself);
  symlink(path("same").c_str(), path("link").c_str());
  // The two path texts differ but lead to one file, so comparing names would miss this; opening
  // the destination with truncation would then destroy the source.
  EXPECT_EQ(copy("link", "same"), kCopyOntoItself);
  EXPECT_EQ(copy("same", "."), kCopyOntoItself);  // ./same
  EXPECT_EQ(get("same"), kBinary);
}

// A FIFO with no writer and an endless device are refused at once,
// without blocking or filling the destination.
TEST_F(CopyTest, SourceThatIsNoRegularFileLeavesTheDestinationAlone) {
  // Old content in the destination reveals a copy that opens and truncates it before it has
  // accepted the source.
  put("dest", "keep me");
  mkdir(path("dir").c_str(), 0700);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  struct { std::string source; int error; } cases[] = {
      {path("none"), ENOENT},
      {path("dir"), EISDIR},
      {path("fifo"), EINVAL},
      {"/dev/zero", EINVAL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(copyFileBytes(c.source.c_str(), path("dest").c_str(), &error_), kCopySourceUnreadable)
        << c.source;
    EXPECT_EQ(error_, c.error) << c.source;
    EXPECT_EQ(get("dest"), "keep me") << c.source;
  }
}

TEST_F(CopyTest, UnwritableDestinationIsReported) {
  put("src", "x");
  // A missing parent directory gives ENOENT, the same error as a missing source, so only the
  // result code tells which side failed.
  EXPECT_EQ(copy("src", "no/such/dir/file"), kCopyDestinationUnwritable);
  EXPECT_EQ(error_, ENOENT);
}

TEST_F(CopyTest, WriteFailureIsReported) {
  // /dev/full opens normally and fails each write with ENOSPC, which reaches the write step
  // without filling a disk.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  put("src", kBinary);
  EXPECT_EQ(copyFileBytes(path("src").c_str(), "/dev/full", &error_), kCopyWriteFailed);
  EXPECT_EQ(error_, ENOSPC);
}

}  // namespace
