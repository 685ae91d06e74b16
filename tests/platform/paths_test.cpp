/*
 * Checks the conversions between file URLs and local paths, and how the program finds its own
 * file. The path flavour is passed in, so DOS and POSIX rules are both tested on one host. In the
 * DOS cases a byte that looks like a separator or a bar may be the second half of a Shift_JIS pair
 * and must then stay as it is. The program lookups use real links and the running test binary.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "support/scratch_dir.h"

TEST(Paths, LocalPathFromFileUrl) {
  struct Case {
    const char* url;
    PathFlavour flavour;
    int rc;
    // A refused URL must still leave an empty string, which the uninitialised buffer below would
    // not give by itself.
    const char* path;
  } cases[] = {
      {"file:///c|/doc/a.htm", kPathDos, 0, "c:\\doc\\a.htm"},
      {"file:///C:/NET/MYHOME.HTM", kPathDos, 0, "C:\\NET\\MYHOME.HTM"},
      {"file:///home/u/a.htm", kPathPosix, 0, "/home/u/a.htm"},
      {"file:///a|b/c", kPathPosix, 0, "/a|b/c"},           // POSIX keeps the path
      {"FILE://host/x/y", kPathPosix, 0, "/x/y"},            // the host is skipped
      {"file:///c|/\x83\x5C/\x83\x7C|x", kPathDos, 0,        // ソ and ポ-like trail bytes
       "c:\\\x83\x5C\\\x83\x7C:x"},
      {"file://host", kPathPosix, -1, ""},
      {"http://h/a", kPathPosix, -1, ""},
  };
  for (const Case& c : cases) {
    char out[80];
    EXPECT_EQ(localPathFromFileUrl(c.url, out, sizeof out, c.flavour), c.rc) << c.url;
    EXPECT_STREQ(out, c.path) << c.url;
  }
}

TEST(Paths, LocalPathIsBounded) {
  char out[8];
  // The full result "c:\abcdefgh" needs 12 bytes. Eight hold seven characters and the NUL, so the
  // call fails but leaves a terminated, cut path.
  EXPECT_EQ(localPathFromUrlPath("/c|/abcdefgh", 12, out, sizeof out, kPathDos), -1);
  EXPECT_STREQ(out, "c:\\abcd");
  EXPECT_EQ(localPathFromUrlPath("/c|/abcdefgh", 7, out, sizeof out, kPathDos), 0);
  EXPECT_STREQ(out, "c:\\abc");  // length ends the path part, not the NUL
}

TEST(Paths, LocalPartOfUrlPath) {
  // The DOS flavour drops the slash before the drive letter, while POSIX needs it as the root.
  // What follows the question mark is left alone.
  EXPECT_STREQ(localPartOfUrlPath("/c:/tmp/b.htm?c:\\h", kPathDos), "c:/tmp/b.htm?c:\\h");
  EXPECT_STREQ(localPartOfUrlPath("/tmp/b.htm?/tmp/h", kPathPosix), "/tmp/b.htm?/tmp/h");
  EXPECT_STREQ(localPartOfUrlPath("", kPathDos), "");
}

TEST(Paths, FileUrlFromPath) {
  struct Case {
    const char* path;
    PathFlavour flavour;
    int rc;
    const char* url;
  } cases[] = {
      {"C:\\NET\\MYHOME.HTM", kPathDos, 0, "file:///C:/NET/MYHOME.HTM"},
      {"c:\\\x83\x5C\\a", kPathDos, 0, "file:///c:/\x83\x5C/a"},  // the trail 5Ch stays
      {"/home/u/a.htm", kPathPosix, 0, "file:///home/u/a.htm"},
      {"/a\\b", kPathPosix, 0, "file:///a\\b"},
      {"rel/a.htm", kPathPosix, -1, ""},
      {"NET\\A.HTM", kPathDos, -1, ""},
  };
  for (const Case& c : cases) {
    char out[88];
    EXPECT_EQ(fileUrlFromPath(c.path, out, sizeof out, c.flavour), c.rc) << c.path;
    EXPECT_STREQ(out, c.url) << c.path;
  }
  // Eleven characters of the URL and the NUL fill the twelve bytes.
  char small[12];
  EXPECT_EQ(fileUrlFromPath("/home/u/a.htm", small, sizeof small, kPathPosix), -1);
  EXPECT_STREQ(small, "file:///hom");
}

TEST(Paths, EndsWithSeparatorSkipsTrailBytes) {
  // The last byte alone cannot decide in the DOS flavour: 5Ch after the lead byte 83h is half a
  // character.
  struct Case {
    const char* text;
    PathFlavour flavour;
    bool ends;
  } cases[] = {
      {"c:\\tmp\\", kPathDos, true},
      {"c:\\tmp", kPathDos, false},
      {"c:\\\x83\x5C", kPathDos, false},  // ソ ends in 5Ch but is no separator
      {"c:\\\x83\x5C\\", kPathDos, true},
      {"/tmp/", kPathPosix, true},
      {"/tmp\\", kPathPosix, false},
      {"", kPathPosix, false},
      {"\x83", kPathDos, false},  // a lone lead byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(endsWithSeparator(c.text, c.flavour), c.ends) << c.text;
}

TEST(Paths, ProgramPathFollowsSymbolicLinks) {
  ScratchDir dir;
  mkdir(dir.at("real").c_str(), 0700);
  mkdir(dir.at("bin").c_str(), 0700);
  dir.script("real/tabiro", "exit 0");
  ASSERT_EQ(symlink(dir.at("real/tabiro").c_str(), dir.at("bin/tabiro").c_str()), 0);
  char real[PATH_MAX];
  // The expected path is resolved too, since the scratch directory may itself lie behind a link.
  ASSERT_NE(realpath(dir.at("real/tabiro").c_str(), real), nullptr);

  char out[PATH_MAX];
  // The first two entries lead nowhere, so the search has to go on past them.
  std::string pathList = "relative:" + dir.at("nothing") + ":" + dir.at("bin");
  EXPECT_EQ(resolveProgramPath("tabiro", pathList.c_str(), out, sizeof out), 0);
  EXPECT_STREQ(out, real);
  // A name with a slash needs no path list, hence the null.
  EXPECT_EQ(resolveProgramPath(dir.at("bin/tabiro").c_str(), nullptr, out, sizeof out), 0);
  EXPECT_STREQ(out, real);
  EXPECT_EQ(resolveProgramPath("tabiro", dir.at("nothing").c_str(), out, sizeof out), -1);
  EXPECT_EQ(resolveProgramPath("", pathList.c_str(), out, sizeof out), -1);
}

TEST(Paths, RunningProgramIsFound) {
  // The bare name tells nothing about the place, yet the full path of the binary is expected.
  char* argv[] = {const_cast<char*>("platform_test"), nullptr};
  hostSetProgramArgs(1, argv);
  char real[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
  EXPECT_STREQ(hostProgramPath(), real);
  std::string dir = hostProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // The directory is a prefix of the real path and no slash follows it, so it is exactly the one
  // that holds the binary.
  EXPECT_EQ(std::string(real).rfind(dir, 0), 0u);
  EXPECT_EQ(strchr(real + dir.size(), '/'), nullptr);
}
