/*
 * Runs the host file calls on real files in a scratch directory and compares the contents through
 * the directory helper, apart from the handle under test. Failed calls are expected to give -1,
 * but a write cut short gives the number of bytes that got through. The write-failure hook takes
 * no handle, so the test that arms it also disarms it.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>

#include "support/scratch_dir.h"

TEST(HostFile, CreateWriteSeekReadRoundTrip) {
  ScratchDir dir;
  std::string path = dir.at("a.bin");
  int h = hostCreate(path.c_str());
  ASSERT_GE(h, 0);
  EXPECT_EQ(hostWrite(h, "hello\r\nworld", 12), 12);
  EXPECT_EQ(hostSeek(h, 0, kSeekEnd), 12);
  EXPECT_EQ(hostSeek(h, 5, kSeekSet), 5);
  // Two bytes on from 5 skips the CR LF and lands on 7, which leaves 5 of the 12 bytes: "world".
  EXPECT_EQ(hostSeek(h, 2, kSeekCur), 7);
  // The zeros end the string for EXPECT_STREQ, as the file holds no NUL.
  char buf[16] = {};
  EXPECT_EQ(hostRead(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(hostRead(h, buf, sizeof buf), 0);
  hostClose(h);
  EXPECT_EQ(dir.read("a.bin"), "hello\r\nworld");  // bytes, no translation
}

// The nth write stops half-way as on a full disk, and the hook tells
// whether that write has come.
TEST(HostFile, InjectedFullDiskTellsWhetherItFired) {
  ScratchDir dir;
  int h = hostCreate(dir.at("a.bin").c_str());
  ASSERT_GE(h, 0);
  hostFailWriteAt(2);
  EXPECT_EQ(hostWrite(h, "abcd", 4), 4);
  EXPECT_FALSE(hostWriteFailureFired());
  // Half of the 4 bytes get through, so "ef" is in the file and "gh" is not.
  EXPECT_EQ(hostWrite(h, "efgh", 4), 2);
  EXPECT_EQ(hostLastError(), ENOSPC);
  EXPECT_TRUE(hostWriteFailureFired());
  // The failure strikes one write only; the next goes through whole, though the hook still tells
  // that it fired.
  EXPECT_EQ(hostWrite(h, "ij", 2), 2);
  hostFailWriteAt(0);
  EXPECT_FALSE(hostWriteFailureFired());
  hostClose(h);
  EXPECT_EQ(dir.read("a.bin"), "abcdefij");
}

TEST(HostFile, CreateTruncatesAndHonoursUmask) {
  ScratchDir dir;
  dir.write("old", "previous contents");
  mode_t saved = umask(027);
  int h = hostCreate(dir.at("old").c_str());
  int n = hostCreate(dir.at("new").c_str());
  // The umask belongs to the whole process, so it is put back before an ASSERT can leave the test
  // early.
  umask(saved);
  ASSERT_GE(h, 0);
  ASSERT_GE(n, 0);
  hostClose(h);
  hostClose(n);
  EXPECT_EQ(dir.read("old"), "");
  struct stat st;
  ASSERT_EQ(stat(dir.at("new").c_str(), &st), 0);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(HostFile, OpenModesAndFailures) {
  ScratchDir dir;
  dir.write("f", "abc");
  int r = hostOpen(dir.at("f").c_str(), kOpenRead);
  ASSERT_GE(r, 0);
  EXPECT_EQ(hostWrite(r, "x", 1), -1);  // read-only handle
  hostClose(r);
  int w = hostOpen(dir.at("f").c_str(), kOpenWrite);
  ASSERT_GE(w, 0);
  EXPECT_EQ(hostWrite(w, "X", 1), 1);
  char c;
  EXPECT_EQ(hostRead(w, &c, 1), -1);  // write-only handle
  hostClose(w);
  EXPECT_EQ(dir.read("f"), "Xbc");  // open for writing does not truncate
  EXPECT_EQ(hostOpen(dir.at("missing").c_str(), kOpenRead), -1);
  // A mode the call does not know is refused even though the file is there.
  EXPECT_EQ(hostOpen(dir.at("f").c_str(), 7), -1);
  EXPECT_EQ(hostCreate(dir.at("no/such/dir").c_str()), -1);
  EXPECT_EQ(hostSeek(-1, 0, kSeekSet), -1);
  EXPECT_EQ(hostRead(-1, &c, 1), -1);
}

TEST(HostFile, RenameDeleteExistsDirectory) {
  ScratchDir dir;
  dir.write("a", "1");
  mkdir(dir.at("sub").c_str(), 0700);
  EXPECT_TRUE(hostFileExists(dir.at("a").c_str()));
  EXPECT_TRUE(hostFileExists(dir.at("sub").c_str()));
  EXPECT_FALSE(hostFileExists(dir.at("b").c_str()));
  EXPECT_TRUE(hostIsDirectory(dir.at("sub").c_str()));
  EXPECT_FALSE(hostIsDirectory(dir.at("a").c_str()));
  EXPECT_FALSE(hostIsDirectory(dir.at("b").c_str()));

  EXPECT_EQ(hostRename(dir.at("a").c_str(), dir.at("b").c_str()), 0);
  EXPECT_FALSE(hostFileExists(dir.at("a").c_str()));
  EXPECT_EQ(dir.read("b"), "1");
  // The first rename took "a" away, so this one has no source.
  EXPECT_EQ(hostRename(dir.at("a").c_str(), dir.at("c").c_str()), -1);

  EXPECT_EQ(hostDelete(dir.at("b").c_str()), 0);
  EXPECT_FALSE(hostFileExists(dir.at("b").c_str()));
  EXPECT_EQ(hostDelete(dir.at("b").c_str()), -1);
  EXPECT_EQ(hostDelete(dir.at("sub").c_str()), -1);  // files only
  EXPECT_TRUE(hostIsDirectory(dir.at("sub").c_str()));
}

TEST(HostFile, DanglingLinkStillExists) {
  // A dangling symbolic link is an entry; creating over it must not be
  // mistaken for a free name.
  ScratchDir dir;
  ASSERT_EQ(symlink(dir.at("nowhere").c_str(), dir.at("link").c_str()), 0);
  // A check that followed the link, as stat does, would find no target and report the name as
  // free.
  EXPECT_TRUE(hostFileExists(dir.at("link").c_str()));
}
