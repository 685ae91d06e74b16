// File views: the file's bytes then zeros, writable, and the file itself
// never changed by what is written into the view.
#include "platform/file_map.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

TEST(FileMap, ViewHoldsTheFileThenZerosAndWritesStayPrivate) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Short, exactly one page (the extra bytes start a page of their own),
  // and a page and a bit.
  const size_t lengths[] = {1, 100, page, page + 1, 3 * page - 1};
  ScratchDir dir;
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += char('A' + i % 23);
    dir.write("f", bytes);
    int fd = open(dir.at("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const size_t extra = 2;
    char* view = hostMapFile(fd, length, extra);
    close(fd);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::string(view, length) == bytes);
    EXPECT_EQ(view[length], '\0');
    EXPECT_EQ(view[length + 1], '\0');
    view[0] = '#';
    view[length - 1] = '#';
    view[length] = '\x1a';
    EXPECT_EQ(view[0], '#');
    hostUnmapFile(view, length, extra);
    EXPECT_TRUE(dir.read("f") == bytes);
  }
}

TEST(FileMap, OnDemandViewHasAWritableByteBeforeAndZerosAfter) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t lengths[] = {1, page, page + 1};
  ScratchDir dir;
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    std::string bytes(length, 'x');
    bytes[0] = 'A';
    dir.write("f", bytes);
    int fd = open(dir.at("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char* view = hostMapFileOnDemand(fd, length, 1);
    close(fd);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[-1], '\0');
    EXPECT_TRUE(std::string(view, length) == bytes);
    EXPECT_EQ(view[length], '\0');
    view[-1] = '\n';
    view[0] = '#';
    view[length] = '\n';
    hostUnmapFileOnDemand(view, length, 1);
    EXPECT_TRUE(dir.read("f") == bytes);
  }
}

TEST(FileMap, WhatCannotBeMappedGivesNull) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(hostMapFile(fds[0], 10, 1), nullptr);
  EXPECT_EQ(hostMapFileOnDemand(fds[0], 10, 1), nullptr);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
