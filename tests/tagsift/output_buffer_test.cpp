// Buffered output: pieces smaller and larger than the block, in order.
#include "tagsift/output_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

std::string fileText(const char* path) {
  std::string s;
  int fd = open(path, O_RDONLY);
  char b[256];
  long n;
  while ((n = read(fd, b, sizeof b)) > 0) s.append(b, size_t(n));
  close(fd);
  return s;
}

TEST(OutputBuffer, PiecesArriveInOrderAcrossFlushes) {
  char dir[] = "/tmp/tagsift_out.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  OutputBuffer out;
  ASSERT_EQ(outputOpen(&out, fd, 8), 0);
  // Sizes around the 8-byte block: fill, overflow, exactly one block, larger.
  const char* pieces[] = {"abc", "defgh", "ij", "klmnopqr", "s", "tuvwxyz0123456789", "", "!"};
  std::string expected;
  for (const char* p : pieces) {
    outputText(&out, p);
    expected += p;
  }
  EXPECT_EQ(outputFlush(&out), 0);
  outputRelease(&out);
  close(fd);
  EXPECT_EQ(fileText(path.c_str()), expected);
  unlink(path.c_str());
  rmdir(dir);
}

TEST(OutputBuffer, FailedWriteIsReported) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  OutputBuffer out;
  ASSERT_EQ(outputOpen(&out, fd, 16), 0);
  outputText(&out, "short");
  EXPECT_EQ(outputFlush(&out), -1);
  outputRelease(&out);
  close(fd);
}

}  // namespace
