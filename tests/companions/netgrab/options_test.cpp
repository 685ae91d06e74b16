/*
 * Runs parseOptions over tables of option texts and compares the filled NetgrabOptions, or the
 * reason for a refusal, with what each row expects. Rows start from a fresh options object, so a
 * value that the text does not name must come out as its default. Accepted texts return 0 and
 * refused ones -1 with the offending word in the error buffer. Two single cases follow, for a user
 * agent that is too long and for the help option.
 */
#include "companions/netgrab/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The type is 64 bits wide because 2048 * kMB is 2147483648, one more than a 32-bit int can hold.
const int64_t kMB = 1024 * 1024;

// The fields with an initialiser hold the parser's defaults, so a row may stop after quiet unless
// it tests one of them.
struct Good {
  const char* text;
  long connect, stall, total;
  int64_t maxBody;
  const char* agent;
  bool quiet;
  long ratio = 100;
  const char* jar = "";
  bool credentials = false;
  bool loopback = false;
};

TEST(ParseOptions, AcceptsEveryOptionAndBlankRuns) {
  // -t sets the connect and stall limits together and a later -w replaces the second, so "-t 5 -w
  // 60" gives 5 and 60. Sizes count in 1024s, in either letter case: 10K is 10240. -A takes the
  // rest of the text, blanks inside it included, and drops those at the end. In the quoted path,
  // '\'' closes the quote, adds a quote mark and opens the quote again.
  const Good cases[] = {
      {" ", 30, 30, 600, 64 * kMB, "TABIRO/0.4 netgrab", false},
      {"", 30, 30, 600, 64 * kMB, "TABIRO/0.4 netgrab", false},
      {"-t 5", 5, 5, 600, 64 * kMB, "TABIRO/0.4 netgrab", false},
      {"-t 5 -w 60", 5, 60, 600, 64 * kMB, "TABIRO/0.4 netgrab", false},
      {"-c 2 -T 90", 2, 30, 90, 64 * kMB, "TABIRO/0.4 netgrab", false},
      {"-T 0 -m 0 -r 0", 30, 30, 0, 0, "TABIRO/0.4 netgrab", false, 0},
      {"\t-q\t -m 10K ", 30, 30, 600, 10240, "TABIRO/0.4 netgrab", true},
      {"-m 3M", 30, 30, 600, 3 * kMB, "TABIRO/0.4 netgrab", false},
      {"-m 2g", 30, 30, 600, 2048 * kMB, "TABIRO/0.4 netgrab", false},
      {"-q -A Mozilla/5.0 (X11; Linux)  ", 30, 30, 600, 64 * kMB, "Mozilla/5.0 (X11; Linux)",
       true},
      {"-r 1000 -j /home/u/.local/share/tabiro/cookies.txt -u", 30, 30, 600, 64 * kMB,
       "TABIRO/0.4 netgrab", false, 1000, "/home/u/.local/share/tabiro/cookies.txt", true},
      {"-L -q", 30, 30, 600, 64 * kMB, "TABIRO/0.4 netgrab", true, 100, "", false, true},
      // The browser writes the data folder as one quoted word, blanks and all.
      {"-j '/home/my data\tx/it'\\''s/tabiro'/cookies.txt -q", 30, 30, 600, 64 * kMB,
       "TABIRO/0.4 netgrab", true, 100, "/home/my data\tx/it's/tabiro/cookies.txt"},
      {"-j /a\\ b/c.txt", 30, 30, 600, 64 * kMB, "TABIRO/0.4 netgrab", false, 100, "/a b/c.txt"},
  };
  for (const Good& c : cases) {
    NetgrabOptions o;
    char error[128] = "";
    ASSERT_EQ(parseOptions(c.text, &o, error, sizeof error), 0) << c.text << ": " << error;
    EXPECT_EQ(o.connectTimeout, c.connect) << c.text;
    EXPECT_EQ(o.stallTimeout, c.stall) << c.text;
    EXPECT_EQ(o.totalTimeout, c.total) << c.text;
    EXPECT_EQ(o.maxBody, c.maxBody) << c.text;
    EXPECT_STREQ(o.userAgent, c.agent) << c.text;
    EXPECT_EQ(o.quiet, c.quiet) << c.text;
    EXPECT_EQ(o.maxRatio, c.ratio) << c.text;
    EXPECT_STREQ(o.cookieJar, c.jar) << c.text;
    EXPECT_EQ(o.credentialsOnStdin, c.credentials) << c.text;
    EXPECT_EQ(o.loopbackViaProxy, c.loopback) << c.text;
  }
}

TEST(ParseOptions, RefusesBadWordsWithTheReason) {
  struct Bad {
    const char* text;
    const char* error;
  };
  // The error names the option and the word it choked on, or (none) if no value is left.
  // 99999999999G is all digits with a known suffix, but the product does not fit in 64 bits. "-j
  // -q" shows that a following option is not taken for the path.
  const Bad cases[] = {
      {"-x", "unknown option: -x"},
      {"-t", "-t: (none)"},
      {"-t abc", "-t: abc"},
      {"-t -5", "-t: -5"},
      {"-t 5K", "-t: 5K"},
      {"-t 86401", "-t: 86401"},
      {"-m", "-m: (none)"},
      {"-m 10Q", "-m: 10Q"},
      {"-m 99999999999G", "-m: 99999999999G"},
      {"-A", "-A: (none)"},
      {"-A   ", "-A: (none)"},
      {"-r", "-r: (none)"},
      {"-r 5K", "-r: 5K"},
      {"-r -1", "-r: -1"},
      {"-j", "-j: (none)"},
      {"-j -q", "-j: -q"},
      {"-j ''", "-j: (none)"},
      {"-j '/a b/c.txt", "-j: too long or an open quote"},
  };
  for (const Bad& c : cases) {
    NetgrabOptions o;
    char error[128] = "";
    EXPECT_EQ(parseOptions(c.text, &o, error, sizeof error), -1) << c.text;
    EXPECT_STREQ(error, c.error) << c.text;
  }
}

TEST(ParseOptions, OverlongUserAgentIsRefusedNotCut) {
  // The text fills the buffer and leaves no room for the closing null, so it is too long by one.
  // The default must still be in place after the refusal.
  std::string text = "-A " + std::string(kUserAgentSize, 'a');
  NetgrabOptions o;
  char error[128];
  EXPECT_EQ(parseOptions(text.c_str(), &o, error, sizeof error), -1);
  EXPECT_STREQ(o.userAgent, "TABIRO/0.4 netgrab");
}

TEST(ParseOptions, HelpIsNotedForTheCaller) {
  NetgrabOptions o;
  char error[16];
  // Help counts as success, so a caller has to look at the flag and not only at the result.
  EXPECT_EQ(parseOptions("--help", &o, error, sizeof error), 0);
  EXPECT_TRUE(o.help);
}

}  // namespace
