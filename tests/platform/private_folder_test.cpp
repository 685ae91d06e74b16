// The private-folder check: every layout that must be refused, seen as
// itself (never through a link), and the making of a missing folder.
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/scratch_dir.h"

namespace {

// Used as owner only when the test runs as root, so it has to differ from uid 0.
constexpr uid_t kSomeoneElse = 65534;

// Uses lstat, so a link reports its own bits and not its target's. The mask 07777 keeps the
// sticky, setuid and setgid bits beside the permissions, and a path that cannot be read gives 0.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFolder, RefusesEveryLayoutThatIsNotTheUsersOwnAndClosed) {
  ScratchDir dir;
  dir.makeDir("private");
  dir.makeDir("open");
  // chmod sets the bits exactly, whereas a mode given at creation would be cut down by the umask.
  chmod(dir.at("open").c_str(), 0777);
  dir.makeDir("group");
  chmod(dir.at("group").c_str(), 0750);
  dir.makeDir("sticky");
  chmod(dir.at("sticky").c_str(), 01700);
  ASSERT_EQ(symlink(dir.at("private").c_str(), dir.at("linked").c_str()), 0);
  dir.write("file", "x");
  // Another user's folder: made so when we may give it away, else one the
  // system owns.
  std::string others = "/";
  if (geteuid() == 0) {
    dir.makeDir("others");
    ASSERT_EQ(chown(dir.at("others").c_str(), kSomeoneElse, kSomeoneElse), 0);
    others = dir.at("others");
  }
  // The rows ending in a slash matter because lstat on "linked/" follows the link and would see
  // the private folder behind it. Both spellings must come out as kFolderSymlink.
  struct Case {
    std::string path;
    PrivateFolderProblem problem;
    unsigned mode;  // the bits reported
  } cases[] = {
      {dir.at("private"), kFolderPrivate, 0700},
      {dir.at("private/"), kFolderPrivate, 0700},
      {dir.at("sticky"), kFolderPrivate, 01700},
      {dir.at("open"), kFolderOpenToOthers, 0777},
      {dir.at("group"), kFolderOpenToOthers, 0750},
      {dir.at("linked"), kFolderSymlink, 0777},
      {dir.at("linked/"), kFolderSymlink, 0777},
      {dir.at("file"), kFolderNotDirectory, modeOf(dir.at("file"))},
      {others, kFolderNotOwned, modeOf(others)},
      {dir.at("missing"), kFolderUnusable, 0},
      {dir.at("file/below"), kFolderUnusable, 0},
      {"", kFolderUnusable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Reset for each row, so bits from the row before cannot pass for this one's. The unusable
    // rows expect it to be still, or again, 0.
    unsigned mode = 0;
    EXPECT_EQ(hostCheckPrivateFolder(c.path.c_str(), &mode), c.problem);
    EXPECT_EQ(mode, c.mode);
  }
  // Cleared so that ENOENT can only come from the call below, which also shows that the mode
  // pointer may be null.
  errno = 0;
  EXPECT_EQ(hostCheckPrivateFolder(dir.at("missing").c_str(), nullptr), kFolderUnusable);
  EXPECT_EQ(errno, ENOENT);
}

TEST(PrivateFolder, PrepareMakesWhatIsMissingAndLeavesTheRestAsItIs) {
  ScratchDir dir;
  dir.makeDir("open");
  chmod(dir.at("open").c_str(), 0777);
  ASSERT_EQ(symlink(dir.at("open").c_str(), dir.at("linked").c_str()), 0);
  dir.write("file", "x");

  // Neither level exists yet, so one call has to make both, and the parent must be as closed as
  // the folder asked for.
  EXPECT_EQ(hostPreparePrivateFolder(dir.at("new/deeper").c_str(), nullptr), kFolderPrivate);
  EXPECT_EQ(modeOf(dir.at("new")), 0700u);
  EXPECT_EQ(modeOf(dir.at("new/deeper")), 0700u);
  // What is there is refused, never mended or made over.
  EXPECT_EQ(hostPreparePrivateFolder(dir.at("open").c_str(), nullptr), kFolderOpenToOthers);
  EXPECT_EQ(modeOf(dir.at("open")), 0777u);
  EXPECT_EQ(hostPreparePrivateFolder(dir.at("linked").c_str(), nullptr), kFolderSymlink);
  EXPECT_EQ(hostPreparePrivateFolder(dir.at("file").c_str(), nullptr), kFolderNotDirectory);
  // ENOTDIR, not ENOENT: the parent exists but is a file, so nothing can be made below it.
  errno = 0;
  EXPECT_EQ(hostPreparePrivateFolder(dir.at("file/below").c_str(), nullptr), kFolderUnusable);
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
