#include "tabiro/core/base/file_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tabiro/core/work_area_helper.h"

namespace {

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { area.fakeComspec(); }
  WorkArea area;
};

TEST_F(FileCopyTest, CopyFileThroughTheCommandProcessor) {
  std::string source = area.files() + "s", destination = area.files() + "d";
  WorkArea::write(source, "bytes");
  EXPECT_EQ(copyFile(source.c_str(), destination.c_str()), 0);
  EXPECT_EQ(WorkArea::read(destination), "bytes");
  // A shell that ran but left no destination is a failure.
  EXPECT_NE(copyFile((area.files() + "none").c_str(), (area.files() + "d2").c_str()), 0);
  // Past the old 123-character command tail: host paths are not cut.
  std::string longDestination = area.files() + std::string(200, 'x');
  EXPECT_EQ(copyFile(source.c_str(), longDestination.c_str()), 0);
  EXPECT_EQ(WorkArea::read(longDestination), "bytes");
  setenv("COMSPEC", (area.bin() + "missing").c_str(), 1);
  EXPECT_NE(copyFile(source.c_str(), (area.files() + "d3").c_str()), 0);
}

// Only a copy the command processor finished with status 0 is done; what
// a failed or interrupted copy left goes, unless it was there before.
TEST_F(FileCopyTest, OnlyAFinishedCopyIsDone) {
  struct {
    const char* name;
    const char* script;  // after "set -- $2": $2 source, $3 destination
    bool existed;
    int outcome;
    const char* left;  // the destination afterwards; null: none
  } cases[] = {
      {"finished", "cp \"$2\" \"$3\"", false, kCopyDone, "bytes"},
      {"half then CTRL+C", "printf by > \"$3\"; kill -INT $$", false, kCopyInterrupted, nullptr},
      {"half then status 1", "printf by > \"$3\"; exit 1", false, kCopyFailed, nullptr},
      {"killed", "printf by > \"$3\"; kill -KILL $$", false, kCopyFailed, nullptr},
      {"failed over an old file", "exit 1", true, kCopyFailed, "old"},
  };
  std::string source = area.files() + "s", destination = area.files() + "d";
  WorkArea::write(source, "bytes");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    area.script("comspec", std::string("set -- $2\n") + c.script);
    unlink(destination.c_str());
    if (c.existed) WorkArea::write(destination, "old");
    EXPECT_EQ(copyFile(source.c_str(), destination.c_str()), c.outcome);
    EXPECT_EQ(WorkArea::exists(destination), c.left != nullptr);
    if (c.left) { EXPECT_EQ(WorkArea::read(destination), c.left); }
  }
}

// The real command processor copies by itself: names with shell syntax
// are only names.
TEST_F(FileCopyTest, CopyFileWithTheRealCommandProcessor) {
  std::string tbcmd = std::string(TABIRO_BIN_DIR) + "/tbcmd";
  ASSERT_TRUE(WorkArea::exists(tbcmd)) << "tbcmd not built";
  setenv("COMSPEC", tbcmd.c_str(), 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(area.root.c_str()), 0);  // where a shell would make "ran"
  std::string source = area.files() + "a;touch${IFS}ran";
  WorkArea::write(source, "bytes");
  std::string destination = area.files() + "out";
  EXPECT_EQ(copyFile(source.c_str(), destination.c_str()), 0);
  EXPECT_EQ(WorkArea::read(destination), "bytes");
  EXPECT_FALSE(WorkArea::exists(area.root + "/ran"));
  ASSERT_EQ(chdir(cwd), 0);
}

// Names with blanks are whole names; a name with a quote, which the
// command processor would read differently, is refused before it runs.
TEST_F(FileCopyTest, CopyFileNamesWithBlanksAndQuotes) {
  std::string tbcmd = std::string(TABIRO_BIN_DIR) + "/tbcmd";
  ASSERT_TRUE(WorkArea::exists(tbcmd)) << "tbcmd not built";
  setenv("COMSPEC", tbcmd.c_str(), 1);
  struct Case {
    const char* source;
    const char* destination;
    bool copied;
  } cases[] = {
      {"plain", "my page.html", true},
      {"with blank", "out", true},
      {"tab\there", "both sides", true},
      {"plain", "a\"b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    std::string source = area.files() + c.source, destination = area.files() + c.destination;
    WorkArea::write(source, c.source);
    EXPECT_EQ(copyFile(source.c_str(), destination.c_str()) == 0, c.copied);
    EXPECT_EQ(WorkArea::exists(destination), c.copied);
    if (c.copied) { EXPECT_EQ(WorkArea::read(destination), c.source); }
    unlink(destination.c_str());
  }
  EXPECT_FALSE(WorkArea::exists(area.files() + "ab"));  // the quote was not dropped
}

}  // namespace
