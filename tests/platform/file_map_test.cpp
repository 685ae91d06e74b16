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

// The user's file cut short while it is in view: the pages past its new
// end read as zeros (a fault would stop the program), what is left reads
// as it is, and the fault is told once.
TEST(FileMap, AFileCutShortUnderItsViewReadsZerosPastItsEnd) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  struct Kind {
    const char* name;
    char* (*map)(int, size_t, size_t);
    void (*unmap)(char*, size_t, size_t);
  };
  const Kind kinds[] = {{"filled", hostMapFile, hostUnmapFile},
                        {"on demand", hostMapFileOnDemand, hostUnmapFileOnDemand}};
  ScratchDir dir;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const size_t length = 4 * page;
    dir.write("f", std::string(length, 'y'));
    int fd = open(dir.at("f").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char* view = kind.map(fd, length, 1);
    ASSERT_NE(view, nullptr);
    hostTakeViewFault();
    ASSERT_EQ(ftruncate(fd, off_t(page + 10)), 0);
    close(fd);
    EXPECT_EQ(view[page + 9], 'y');
    EXPECT_EQ(view[3 * page], '\0');
    EXPECT_TRUE(hostTakeViewFault());
    EXPECT_FALSE(hostTakeViewFault());
    view[2 * page] = '\n';  // written past the end too, as the pager's last LF is
    EXPECT_EQ(view[2 * page], '\n');
    kind.unmap(view, length, 1);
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
