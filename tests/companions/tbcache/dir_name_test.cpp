// The cache directory's length is that of its real path once made, and a
// name too long is refused before anything is made: through missing
// parents, "." and "..", and symbolic links that shorten it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "companions/tbcache/options.h"
#include "companions/tbcache/store.h"
#include "support/long_path.h"
#include "support/scratch_dir.h"

namespace {

// Everything under root, as paths relative to it.
void listTree(const std::string& root, const std::string& rel, std::vector<std::string>* out) {
  DIR* d = opendir((root + rel).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    out->push_back(rel + "/" + n);
    struct stat st;
    if (lstat((root + rel + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) listTree(root, rel + "/" + n, out);
  }
  closedir(d);
}

std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> names;
  listTree(root, "", &names);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CacheDirName, TooLongIsRefusedBeforeAnythingIsMade) {
  ScratchDir scratch("tbcache_dirname");
  const std::string root = scratch.path;
  ASSERT_FALSE(root.empty());
  ASSERT_LT(root.size() + 12, size_t(kCacheDirMax)) << "TMPDIR too long for these cases";
  scratch.makeDir("short");
  ASSERT_EQ(symlink((root + "/short").c_str(), (root + "/" + std::string(70, 'S')).c_str()), 0);
  const std::string link = std::string("/").append(70, 'S');
  // Fills the path of root + prefix out to exactly kCacheDirMax + extra,
  // in names of 200 characters (a host directory name holds 255).
  auto sized = [&](const std::string& prefix, int extra, char fill = 'L') {
    return prefix + longRelativePath(kCacheDirMax + extra - root.size() - prefix.size(), fill);
  };
  // The directories openStore makes for dir: each of its parents and itself.
  auto withParents = [](const std::string& dir) {
    std::vector<std::string> made;
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
      made.push_back(dir.substr(0, at));
    made.push_back(dir);
    return made;
  };
  const std::string e150 = std::string("/").append(150, 'E');
  // A name longer than the bound, still a host path, whose real path is short.
  std::string backAndForth = "/x/..";
  while (root.size() + backAndForth.size() + 2 <= size_t(kCacheDirMax)) backAndForth += "/y/..";
  struct {
    const char* what;
    std::string dir;  // under root
    StoreOpenResult expected;
    std::vector<std::string> made;  // new under root, beside short and the link
  } cases[] = {
      {"one too long", sized("/", 1), kOpenNameTooLong, {}},
      {"longer than the old 79-character paths", e150, kOpenOk, {e150}},
      {"too long under missing parents", sized("/a/b/", 1), kOpenNameTooLong, {}},
      {"too long under an existing one", sized("/short/", 1), kOpenNameTooLong, {}},
      {"too long after a dot", "/./" + sized("/", 1, 'T').substr(1), kOpenNameTooLong, {}},
      {"just fits under missing parents", sized("/a/", 0), kOpenOk, withParents(sized("/a/", 0))},
      {"long name, short through a link", link + "/c", kOpenOk, {"/short/c"}},
      {"long name, short through ..", backAndForth + "/c", kOpenOk, {"/c", "/x", "/y"}},
  };
  for (auto& c : cases) {
    std::vector<std::string> before = tree(root);
    CacheStore* s = nullptr;
    int error = 0;
    EXPECT_EQ(openStore((root + c.dir).c_str(), 1000, &s, &error), c.expected) << c.what;
    EXPECT_EQ(s != nullptr, c.expected == kOpenOk) << c.what;
    closeStore(s);
    std::vector<std::string> now = tree(root), made;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(made));
    std::sort(c.made.begin(), c.made.end());
    EXPECT_EQ(made, c.made) << c.what;
    std::filesystem::remove_all(root + "/a");
    std::filesystem::remove_all(root + e150);
  }
}

}  // namespace
