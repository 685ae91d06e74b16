// Origins, the host a question shows, and the Referer a request carries.
#include "common/url_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlOrigin, OriginsAndShownHosts) {
  struct {
    const char* url;
    const char* origin;  // "" for none
    const char* shown;
  } cases[] = {
      {"http://Host.Example/a?b#c", "http://host.example", "host.example"},
      {"HTTP://h:80/", "http://h", "h"},
      {"https://h:443", "https://h", "h"},
      {"https://h:8443/x", "https://h:8443", "h:8443"},
      {"http://h:443/", "http://h:443", "h:443"},
      {"ftp://h:21/f", "ftp://h", "h"},
      {"http://h:/p", "http://h", "h"},
      {"http://h?q=1", "http://h", "h"},
      // The user-info part is not the host: the last "@" ends it.
      {"http://www.bank.example@127.0.0.1:8080/", "http://127.0.0.1:8080", "127.0.0.1:8080"},
      {"http://u:p@w@evil/", "http://evil", "evil"},
      {"http://[::1]:8080/", "http://[::1]:8080", "[::1]:8080"},
      {"http://[::1]/", "http://[::1]", "[::1]"},
      {"http://h:99999/", "", ""},
      {"http://h:0/", "", ""},
      {"http://h:8x/", "", ""},
      {"http://[::1/", "", ""},
      {"http:///p", "", ""},
      {"http://u@/p", "", ""},
      {"file:///etc/passwd", "", ""},
      {"ngres:///home/u/page", "", ""},
      {"mailto:a@b", "", ""},
      {"/relative", "", ""},
  };
  for (const auto& c : cases) {
    char origin[64], shown[64];
    EXPECT_EQ(originText(c.url, origin, sizeof origin), *c.origin != '\0') << c.url;
    EXPECT_STREQ(origin, c.origin) << c.url;
    EXPECT_EQ(shownHost(c.url, shown, sizeof shown), *c.shown != '\0') << c.url;
    EXPECT_STREQ(shown, c.shown) << c.url;
  }
  char shown[64];
  EXPECT_TRUE(shownHost("http://b\xC3\xA4nk\x1b.example:81/", shown, sizeof shown));
  EXPECT_STREQ(shown, "b%C3%A4nk%1B.example:81");
  char small[8];
  EXPECT_FALSE(shownHost("http://h\xC3\xA4nk/", small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(originText("http://a-long-host/", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST(UrlOrigin, SameOriginNeedsSchemeHostAndPort) {
  struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"http://h/a", "http://H:80/b?c", true},
      {"http://u:p@h/", "http://h/x", true},
      {"http://h/", "https://h/", false},
      {"http://h:8080/", "http://h:8081/", false},
      {"http://127.0.0.1/", "http://localhost/", false},
      {"http://h.example.evil/", "http://h.example/", false},
      {"file:///a", "file:///a", false},  // no host: no origin to share
  };
  for (const auto& c : cases) EXPECT_EQ(sameUrlOrigin(c.a, c.b), c.same) << c.a << " " << c.b;
}

// strict-origin-when-cross-origin, as browsers send by default.
TEST(RefererFor, FollowsTheStrictOriginWhenCrossOriginPolicy) {
  struct {
    const char* from;
    const char* to;
    const char* sent;  // "" for no Referer
  } cases[] = {
      // Same origin: the whole URL less the login and the fragment.
      {"http://user:secret@h/secret?token=abc#part", "http://h/next",
       "http://h/secret?token=abc"},
      {"http://h:8080/a?q", "http://h:8080/b", "http://h:8080/a?q"},
      {"https://h/a?q#f", "https://h/b", "https://h/a?q"},
      // Another origin: only the origin, whatever the path held.
      {"http://user:secret@h/secret?token=abc", "http://other/", "http://h/"},
      {"http://h/a", "http://h:8080/", "http://h/"},
      {"http://h:8080/a", "http://localhost:8080/", "http://h:8080/"},
      {"https://h/a?q", "https://other/", "https://h/"},
      {"http://h/a?q", "https://h/", "http://h/"},
      {"HTTP://H:80/a", "http://other/", "http://h/"},
      // From https to anything else: nothing.
      {"https://h/a?q", "http://h/", ""},
      {"https://h/a", "http://other/", ""},
      {"https://h/a", "ftp://other/", ""},
      // A page without an origin of its own, or a target that has none.
      {"file:///home/u/page.html", "http://h/", ""},
      {"file://host/share/page.html", "http://h/", ""},
      {"ngres:///home/u/saved", "http://h/", ""},
      {"", "http://h/", ""},
      {"http://h/a", "not a url", ""},
  };
  for (const auto& c : cases) {
    char out[128] = "junk";
    EXPECT_EQ(refererFor(c.from, c.to, out, sizeof out), *c.sent != '\0') << c.from << " -> " << c.to;
    EXPECT_STREQ(out, c.sent) << c.from << " -> " << c.to;
  }
  char out[128];
  EXPECT_FALSE(refererFor(nullptr, "http://h/", out, sizeof out));
  // A Referer that does not fit is not sent cut.
  char small[12];
  EXPECT_FALSE(refererFor("http://h/a-long-path", "http://h/", small, sizeof small));
  EXPECT_STREQ(small, "");
}

}  // namespace
