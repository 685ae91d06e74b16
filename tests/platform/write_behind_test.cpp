// The write-behind writer: blocks on the file in order even when the
// caller refills a block as soon as it may, failures kept, no thread.
#include "platform/write_behind.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/scratch_dir.h"

namespace {

// Two blocks taken in turn, as a double-buffered writer does: each is
// refilled right after the hand-over that may reuse it. Returns what the
// file must hold once the writer is idle.
std::string writeAlternating(WriteBehind* writer, int blocks, size_t size) {
  std::string blockA(size, '\0'), blockB(size, '\0'), expected;
  for (int i = 0; i < blocks; ++i) {
    std::string& block = i % 2 ? blockB : blockA;
    size_t length = size - size_t(i % 7);
    memset(block.data(), 'a' + i % 26, length);
    expected.append(block.data(), length);
    hostWriteBehind(writer, block.data(), length);
  }
  EXPECT_EQ(hostWriteBehindWait(writer), 0);
  return expected;
}

TEST(WriteBehind, BlocksArriveWholeAndInOrder) {
  ScratchDir dir;
  int fd = open(dir.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  WriteBehind* writer = hostStartWriteBehind(fd);
  ASSERT_NE(writer, nullptr);
  std::string expected = writeAlternating(writer, 200, 16 * 1024);
  // The writer goes on after a wait.
  hostWriteBehind(writer, "tail", 4);
  expected += "tail";
  EXPECT_EQ(hostStopWriteBehind(writer), 0);
  close(fd);
  EXPECT_TRUE(dir.read("out") == expected);
}

TEST(WriteBehind, FailedWriteIsKeptToTheEnd) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  WriteBehind* writer = hostStartWriteBehind(fd);
  ASSERT_NE(writer, nullptr);
  hostWriteBehind(writer, "lost", 4);
  EXPECT_EQ(hostWriteBehindWait(writer), -1);
  hostWriteBehind(writer, "more", 4);
  EXPECT_EQ(hostStopWriteBehind(writer), -1);
  close(fd);
}

TEST(WriteBehind, InjectedFailureGivesNoWriter) {
  hostFailWriteBehindAt(2);
  WriteBehind* first = hostStartWriteBehind(1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(hostStartWriteBehind(1), nullptr);
  WriteBehind* third = hostStartWriteBehind(1);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(hostStopWriteBehind(first), 0);
  EXPECT_EQ(hostStopWriteBehind(third), 0);
  EXPECT_EQ(hostStopWriteBehind(nullptr), 0);
}

}  // namespace
