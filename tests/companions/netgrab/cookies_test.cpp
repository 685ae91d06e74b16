// The jars' checks before curl reads them: a jar netgrab could not read
// whole would be rewritten empty at the end, losing the user's cookies.
#include "companions/netgrab/cookies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "companions/netgrab/mini_http.h"

namespace {

// Gives 0 when the path cannot be read, so a directory that was not made fails the comparison with
// 0700.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(LoadCookies, MakesPrivateDirectoriesAndRefusesWhatItCannotKeep) {
  TempDir dir;
  mkdir(dir.path("open").c_str(), 0755);
  // mkdir's mode is narrowed by the umask, so under 077 this directory would come out 0700 and its
  // rows would not be refused; chmod sets exactly 0755.
  chmod(dir.path("open").c_str(), 0755);
  mkdir(dir.path("private").c_str(), 0700);
  mkdir(dir.path("private/jar-is-dir").c_str(), 0700);
  mkfifo(dir.path("private/fifo").c_str(), 0600);
  // The link leads to the 0700 directory, so only the link itself can be the ground for refusing
  // it.
  symlink(dir.path("private").c_str(), dir.path("linked").c_str());
  struct Case {
    std::string persistent, session;
    int result;
    NetgrabMessage why;
    std::string detail;
  };
  const Case cases[] = {
      {dir.path("new/deeper/cookies.txt"), dir.path("private/__COOKIE"), 0, kMsgTransfer, ""},
      {dir.path("open/cookies.txt"), "", -1, kMsgCookieDirectory, dir.path("open/cookies.txt")},
      {dir.path("linked/cookies.txt"), "", -1, kMsgCookieDirectory, dir.path("linked/cookies.txt")},
      {dir.path("private/jar-is-dir"), "", -1, kMsgCookieJar, dir.path("private/jar-is-dir")},
      {dir.path("private/fifo"), "", -1, kMsgCookieJar, dir.path("private/fifo")},
      {dir.path("private/c.txt"), dir.path("open/__COOKIE"), -1, kMsgCookieDirectory,
       dir.path("open/__COOKIE")},
  };
  for (const Case& c : cases) {
    CURL* curl = curl_easy_init();
    CookieJars jars;
    jars.persistent = c.persistent.c_str();
    jars.session = c.session.empty() ? nullptr : c.session.c_str();
    // Both start at what the successful row expects, so a success that reports a reason or a path
    // fails here.
    NetgrabMessage why = kMsgTransfer;
    const char* detail = "";
    EXPECT_EQ(loadCookies(curl, jars, &why, &detail), c.result) << c.persistent;
    EXPECT_EQ(why, c.why) << c.persistent;
    EXPECT_EQ(std::string(detail), c.detail) << c.persistent;
    curl_easy_cleanup(curl);
  }
  // The first row named a jar two missing levels down, and both levels must be private.
  EXPECT_EQ(modeOf(dir.path("new")), 0700u);
  EXPECT_EQ(modeOf(dir.path("new/deeper")), 0700u);
}

TEST(IsSessionCookie, ReadsTheExpiryField) {
  // Only an expiry field of exactly 0 counts: 01 does not, nor does a line that ends before that
  // field. The #HttpOnly_ prefix does not turn the line into a skipped remark.
  EXPECT_TRUE(isSessionCookie("h\tFALSE\t/\tFALSE\t0\tsid\ts1"));
  EXPECT_TRUE(isSessionCookie("#HttpOnly_h\tFALSE\t/\tFALSE\t0\tsid\t"));
  EXPECT_FALSE(isSessionCookie("h\tFALSE\t/\tFALSE\t1766000000\tkeep\tk1"));
  EXPECT_FALSE(isSessionCookie("h\tFALSE\t/\tFALSE\t01\tkeep\tk1"));
  EXPECT_FALSE(isSessionCookie("h\tFALSE\t/"));
}

}  // namespace
