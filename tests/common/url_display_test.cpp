// URLs cut to a width: the host stays whole and in view, a user-info part
// never passes for a host, and the cut falls between characters.
#include "common/url_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/memory.h"
#include "support/sjis.h"

namespace {

const std::string kMark = sjis("…");

std::string fitted(const std::string& url, int columns) {
  char out[512];
  EXPECT_TRUE(fitUrlToColumns(url.c_str(), columns, kMark.c_str(), out, sizeof out));
  return out;
}

std::string times(int n, char c) { return std::string(size_t(n), c); }

struct Case {
  const char* what;
  std::string url;
  int columns;
  std::string shown;  // UTF-8, compared as Shift_JIS
};

TEST(UrlDisplay, KeepsTheHostAndMarksTheUserInfo) {
  const std::string longPath = "/" + times(200, 'p');
  const Case cases[] = {
      {"a short URL stands as it is", "http://example.test/a.html?q=1#top", 40,
       "http://example.test/a.html?q=1#top"},
      {"a user name posing as the host", "http://www.bank.example" + times(40, 'x') + "@127.0.0.1" + longPath,
       60, "http://…@127.0.0.1/" + times(18, 'p') + "…" + times(20, 'p')},
      {"a short user-info is marked too, its password gone", "http://user:secret@host.test/", 40,
       "http://…@host.test/"},
      {"only the last @ of the authority ends the user-info", "http://a@www.bank.example@127.0.0.1/", 40,
       "http://…@127.0.0.1/"},
      {"a backslash does not end the authority", "http://www.bank.example\\@127.0.0.1/", 40,
       "http://…@127.0.0.1/"},
      {"one slash or three still give an authority", "http:/www.bank.example@127.0.0.1/", 40,
       "http:/…@127.0.0.1/"},
      {"three slashes", "http:///www.bank.example@127.0.0.1/", 40, "http:///…@127.0.0.1/"},
      {"an @ in the path is no user-info", "http://127.0.0.1/@www.bank.example", 40,
       "http://127.0.0.1/@www.bank.example"},
      {"nor one in the query", "http://127.0.0.1?@www.bank.example", 40, "http://127.0.0.1?@www.bank.example"},
      {"nor one in the fragment", "http://127.0.0.1#@www.bank.example", 40, "http://127.0.0.1#@www.bank.example"},
      {"a long path is cut in its middle", "http://example.test/" + std::string("dir/dir/dir/dir/dir/dir/") + "file.html",
       40, "http://example.test/dir/dir/…/file.html"},
      {"the port stays with the host", "https://shop.example:8443" + longPath, 40,
       "https://shop.example:8443/ppppp…ppppppp"},
      {"an IPv6 host with user and port", "http://u:p@[2001:db8::1]:8080" + longPath, 40,
       "http://…@[2001:db8::1]:8080/pppp…ppppp"},
      {"a host wider than the row keeps its right end",
       "http://" + times(60, 'a') + ".evil.example" + longPath, 40,
       "http://…" + times(16, 'a') + ".evil.example…"},
      {"such a host without a path", "http://" + times(60, 'a') + ".evil.example", 40,
       "http://…" + times(18, 'a') + ".evil.example"},
      {"and behind a user-info", "http://bank@" + times(60, 'a') + ".evil.example/", 40,
       "http://…@…" + times(13, 'a') + ".evil.example…"},
      {"too narrow for the scheme: the host's end alone", "http://www.evil.example/x", 10, "….example"},
      {"double-byte characters stay whole", "http://h.test/%E6%97%A5%E6%9C%AC%E8%AA%9E%E6%97%A5%E6%9C%AC%E8%AA%9E",
       24, "http://h.test/日…本語"},
      {"an escaped character is no @, though its Shift_JIS trail byte is",
       "http://bank%E3%82%A1example.test/", 40, "http://bankァexample.test/"},
      {"a control byte counts as the %XX it shows", "http://h.test/\x1b[2J" + times(30, 'q'), 30,
       "http://h.test/%1B[2J…" + times(8, 'q')},
      {"a file: URL has no host to keep", "file:///home/u@x/" + times(40, 'f'), 30,
       "file:///home/u@x…" + times(12, 'f')},
      {"nor has mailto:", "mailto:someone@example.test", 40, "mailto:someone@example.test"},
      {"no scheme: a middle cut", "www.example.test/" + times(40, 'z'), 20, "www.examp…" + times(9, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = fitted(c.url, c.columns);
    EXPECT_EQ(out, sjis(c.shown));
    EXPECT_LE(out.size(), size_t(c.columns));  // a column a byte
  }
}

TEST(UrlDisplay, SmallBufferNeverSplitsACharacter) {
  char out[17];
  ASSERT_TRUE(fitUrlToColumns("http://h.test/%E6%97%A5%E6%9C%AC%E8%AA%9E", 80, kMark.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), sjis("http://h.test/日"));
}

// Every allocation that fails gives false and nothing half shown; the
// first run that gets them all shows the URL.
TEST(UrlDisplay, NoMemoryLeavesNothingShown) {
  bool made = false;
  for (int nth = 1; !made && nth < 20; ++nth) {
    SCOPED_TRACE(nth);
    char out[64] = "old";
    hostFailAllocationAt(nth);
    made = fitUrlToColumns("http://u@h.test/p", 40, kMark.c_str(), out, sizeof out);
    hostFailAllocationAt(0);
    EXPECT_EQ(std::string(out), made ? sjis("http://…@h.test/p") : "");
  }
  EXPECT_TRUE(made);
}

}  // namespace
