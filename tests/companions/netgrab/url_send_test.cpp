/*
 * Runs two URL helpers over tables of inputs and expected results. encodeUrlForSending must return
 * a new string with blanks, control bytes and high bytes written as %XX. schemeAllowed must match
 * schemes without regard to case and let ftp through when a proxy is used.
 */
#include "companions/netgrab/url_send.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(EncodeUrlForSending, EncodesBlanksControlsAndHighBytesAfterTheHost) {
  struct Case {
    const char* url;
    const char* sent;
  };
  // Bytes are judged one at a time: of the pair 83 65 the first becomes %83 and the second stays
  // the letter e. A %20 already present is not encoded again.
  const Case cases[] = {
      {"http://host/a.htm", "http://host/a.htm"},
      {"http://host/a b.htm?q=x y", "http://host/a%20b.htm?q=x%20y"},
      {"http://host/\x83\x65\x83\x58\x83\x67.htm", "http://host/%83e%83X%83g.htm"},
      {"http://host/already%20done", "http://host/already%20done"},
      {"http://host/tab\there\x7f", "http://host/tab%09here%7F"},
      {"http://host", "http://host"},
      {"http://host?x y", "http://host?x%20y"},
      {"ftp://user@host:21/dir/a b", "ftp://user@host:21/dir/a%20b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char* sent = encodeUrlForSending(c.url);
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent, c.sent) << c.url;
    // The caller owns the result, even for an empty URL.
    free(sent);
  }
}

TEST(SchemeAllowed, HttpAlwaysFtpOnlyThroughAProxy) {
  struct Case {
    const char* url;
    bool direct, viaProxy;
  };
  const Case cases[] = {
      {"http://h/", true, true},     {"HTTPS://h/", true, true},
      {"ftp://h/f", false, true},    {"file:///etc/passwd", false, false},
      {"gopher://h/", false, false}, {"httpx://h/", false, false},
      {"/relative", false, false},   {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schemeAllowed(c.url, false), c.direct) << c.url;
    EXPECT_EQ(schemeAllowed(c.url, true), c.viaProxy) << c.url;
  }
}

}  // namespace
