// tbcache's command line, in the one-argument form the browser uses and
// as separate words typed by hand.
#include "companions/tbcache/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Puts a variable back as it was when the test ends.
struct SavedVariable {
  // The value is copied because a later setenv may invalidate the pointer getenv returned. had
  // tells a variable that was unset from one set to an empty string, so the destructor knows
  // whether to set or unset it.
  explicit SavedVariable(const char* name) : name(name) {
    const char* v = getenv(name);
    had = v != nullptr;
    if (had) value = v;
  }
  ~SavedVariable() { had ? setenv(name, value.c_str(), 1) : unsetenv(name); }
  const char* name;
  bool had;
  std::string value;
};

struct Parsed {
  int rc;
  TbcacheOptions options;
  std::string error;
};

// The words are taken by value so that argv can point at writable characters that live until
// parseCommandLine returns. Word 0 is the program's name, as in main, so an empty list still gives
// an argc of 1.
Parsed parse(std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("tbcache")};
  for (std::string& w : words) argv.push_back(w.data());
  Parsed p{};
  char error[kOptionsErrorSize] = "";
  p.rc = parseCommandLine(int(argv.size()), argv.data(), &p.options, error, sizeof error);
  p.error = error;
  return p;
}

TEST(TbcacheOptions, AcceptedForms) {
  SavedVariable home("HOME");
  // A fixed HOME makes the expected expansion of ~/c known: /home/u/c.
  setenv("HOME", "/home/u", 1);
  struct Case {
    // One word may hold several options with blanks between and around them, or each option and
    // value may be a word of its own.
    std::vector<std::string> words;
    int interrupt;
    std::string dir;
    // In bytes, with K, M and G in either case as powers of 1024: 512K is 512 << 10, or 524288.
    // Without -s the bound is 64 << 20.
    int64_t bound;
  } cases[] = {
      {{"/I72", " "}, 0x72, "", 64 << 20},  // the browser's empty setting
      {{"/I72", " -d /var/c  -s 512K "}, 0x72, "/var/c", 512 << 10},
      {{"-s", "2m", "/i0a", "-d", "rel/dir"}, 0x0A, "rel/dir", 2 << 20},
      {{"/IFF -d ~/c -s 1G"}, 0xFF, "/home/u/c", int64_t(1) << 30},
      {{"/I72", "-d ~user/c"}, 0x72, "~user/c", 64 << 20},  // only ~/ is the home
      {{"/I72", "-s 1", "-s 3"}, 0x72, "", 3},              // the last one holds
  };
  EXPECT_EQ(parse({"/I72"}).options.maxAge, 24 * 60 * 60);  // a day unless told
  // Ages come out in seconds: 2h is 2 * 3600 = 7200 and 7d is 7 * 86400 = 604800.
  const struct {
    const char* words;
    int64_t age;
  } ages[] = {{"/I72 -a 90", 90}, {"/I72 -a 5m", 300}, {"/I72 -a 2h", 7200}, {"/I72 -a 7d", 604800}};
  for (const auto& a : ages) EXPECT_EQ(parse({a.words}).options.maxAge, a.age) << a.words;
  for (const Case& c : cases) {
    Parsed p = parse(c.words);
    EXPECT_EQ(p.rc, 0) << c.words[0] << ": " << p.error;
    EXPECT_EQ(p.options.interruptNumber, c.interrupt) << c.words[0];
    EXPECT_EQ(std::string(p.options.dir), c.dir) << c.words[0];
    EXPECT_EQ(p.options.sizeBound, c.bound) << c.words[0];
  }
}

TEST(TbcacheOptions, RefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> words;
    // The reason names the option and then the value as typed, or (none) if no value follows.
    // 99999999999G is refused because its product with 2^30, about 1.07e20, does not fit in an
    // int64_t.
    std::string error;
  } cases[] = {
      {{}, "missing: /Inn"},
      {{"-d /c"}, "missing: /Inn"},
      {{"/I7"}, "unknown option: /I7"},
      {{"/I7G"}, "unknown option: /I7G"},
      {{"/I72", "-q"}, "unknown option: -q"},
      {{"/I72 -s"}, "-s: (none)"},
      {{"/I72 -s 0"}, "-s: 0"},
      {{"/I72 -s -5"}, "-s: -5"},
      {{"/I72 -s 5T"}, "-s: 5T"},
      {{"/I72 -s 99999999999G"}, "-s: 99999999999G"},
      {{"/I72", "-d"}, "-d: (none)"},
      {{"/I72 -a 0"}, "-a: 0"},
      {{"/I72 -a -1"}, "-a: -1"},
      {{"/I72 -a 3w"}, "-a: 3w"},
      {{"/I72 -a 1hh"}, "-a: 1hh"},
      {{"/I72 -a"}, "-a: (none)"},
      {{"/I72", "-d", std::string(5000, 'd')}, "-d: too long"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.words);
    EXPECT_EQ(p.rc, -1) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
  EXPECT_EQ(parse({"-h"}).rc, 0);  // help needs no interrupt
}

TEST(TbcacheOptions, DefaultDirectory) {
  // Both variables decide the result, so both are put back afterwards.
  SavedVariable home("HOME"), xdg("XDG_CACHE_HOME");
  char out[256];
  setenv("XDG_CACHE_HOME", "/x/cache", 1);
  setenv("HOME", "/home/u", 1);
  ASSERT_EQ(defaultCacheDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "/x/cache/tabiro");
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored
  ASSERT_EQ(defaultCacheDir(out, sizeof out), 0);
  EXPECT_STREQ(out, "/home/u/.cache/tabiro");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("HOME");
  // With neither variable to build on there is no default, and the caller gets -1 instead of a
  // path.
  EXPECT_EQ(defaultCacheDir(out, sizeof out), -1);
}

}  // namespace
