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
  const std::string link = "/" + std::string(70, 'S');
  // Fills the path of root + prefix out to exactly kCacheDirMax + extra.
  auto sized = [&](const std::string& prefix, int extra, char fill = 'L') {
    return prefix + std::string(kCacheDirMax + extra - root.size() - prefix.size(), fill);
  };
  struct {
    const char* what;
    std::string dir;  // under root
    StoreOpenResult expected;
    std::vector<std::string> made;  // new under root, beside short and the link
  } cases[] = {
      {"one too long", sized("/", 1), kOpenNameTooLong, {}},
      {"eighty characters", sized("/", 80 - kCacheDirMax), kOpenNameTooLong, {}},
      {"too long under missing parents", sized("/a/b/", 1), kOpenNameTooLong, {}},
      {"too long under an existing one", sized("/short/", 1), kOpenNameTooLong, {}},
      {"too long after a dot", "/./" + sized("/", 1, 'T').substr(1), kOpenNameTooLong, {}},
      {"just fits under missing parents", sized("/a/", 0), kOpenOk, {"/a", sized("/a/", 0)}},
      {"long name, short through a link", link + "/c", kOpenOk, {"/short/c"}},
      {"long name, short through ..", "/x/../" + std::string(kCacheDirMax, 'D') + "/../c", kOpenOk,
       {"/" + std::string(kCacheDirMax, 'D'), "/c", "/x"}},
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
  }
}

}  // namespace
