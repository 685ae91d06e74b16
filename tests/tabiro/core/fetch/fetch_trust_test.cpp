/*
 * Checks what the browser remembers about servers and how it reads that from the fetch program's
 * files. URLs are reduced to origins, which are the keys for kept logins and pinned keys. Response
 * headers are searched for a login challenge with its realm and scheme, and a certificate report
 * for the key to pin. The stores are filled directly here, so each step is tested without a fetch.
 */
#include "tabiro/core/fetch/fetch_trust.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tabiro/fresh_browser.h"
#include "support/scratch_dir.h"

TEST(FetchTrust, OriginsOfUrls) {
  struct Case {
    const char* url;
    const char* origin;  // "-" for none
  } cases[] = {
      {"http://Example.COM:8080/a?b#c", "http://example.com:8080"},
      {"https://h/", "https://h"},
      {"https://h?q", "https://h"},
      // Kept under the host that gets them, as the fetch program decides it.
      {"http://user:pw@H:80/", "http://h"},
      {"http://www.bank.example@127.0.0.1/", "http://127.0.0.1"},
      {"file:///tmp/a", "-"},
      {"no-scheme", "-"},
  };
  for (const Case& c : cases) {
    char out[kTrustOriginField];
    std::string got = urlOrigin(c.url, out, sizeof out) ? out : "-";
    EXPECT_EQ(got, c.origin) << c.url;
  }
}

// The challenge, and the URL that answered it: the X-Real-URI the fetch
// program writes after the redirects it followed.
TEST(FetchTrust, LoginChallenges) {
  // Only a 401 with a Basic or Digest challenge counts, and the scheme name must match whole, so
  // BasicX does not. Digest wins over Basic even when it comes second, as with realms B, D and C,
  // which give D. A Basic challenge without a realm still asks, with an empty one. Of two
  // X-Real-URI lines the first is taken.
  struct Case {
    const char* header;
    const char* realm;  // "-": no login asked for
    const char* scheme;
    const char* url;    // "-": none named
  } cases[] = {
      {"HTTP/1.1 401 Unauthorized\nX-Real-URI: http://b:8080/vault\n"
       "WWW-Authenticate: Basic realm=\"Bank of B\"\n", "Bank of B", "Basic", "http://b:8080/vault"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Club\"\n", "Club", "Basic", "-"},
      {"HTTP/1.1 401 Unauthorized\nwww-authenticate: digest realm=\"a b\", nonce=\"x\"\n"
       "x-real-uri: http://h/\nX-Real-URI: http://planted/\n", "a b", "Digest", "http://h/"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Bearer\nWWW-Authenticate: Basic realm=R\n", "R",
       "Basic", "-"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=B\n"
       "WWW-Authenticate: Digest realm=D, nonce=n\nWWW-Authenticate: Basic realm=C\n",
       "D", "Digest", "-"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic\n", "", "Basic", "-"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: BasicX realm=x\n", "-", "-", "-"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Negotiate\n", "-", "-", "-"},
      {"HTTP/1.1 200 OK\nX-Real-URI: http://h/\nWWW-Authenticate: Basic realm=x\n", "-", "-", "-"},
      {"HTTP/1.1 401 Unauthorized\nX-Real-URI: http://h/\n", "-", "-", "-"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    dir.write("res", c.header);
    LoginChallenge got;
    bool asked = loginChallenge(dir.at("res").c_str(), &got);
    EXPECT_EQ(asked ? std::string(got.realm) : "-", c.realm) << c.header;
    // When no login is asked for, scheme and url stay null, even if the header named an
    // X-Real-URI.
    EXPECT_STREQ(got.scheme ? got.scheme : "-", c.scheme) << c.header;
    EXPECT_STREQ(got.url ? got.url : "-", c.url) << c.header;
    releaseLoginChallenge(&got);
  }
  LoginChallenge none;
  EXPECT_FALSE(loginChallenge("/nonexistent/res", &none));
  EXPECT_EQ(none.url, nullptr);
}

// Logins are kept per origin and realm, keys per origin; a realm's login
// forgotten after it failed; closing wipes everything.
TEST(FetchTrust, KeptForTheRunOnly) {
  FreshBrowser fresh;
  keepLogin("http://h", "Club", "taro:pw");
  keepLogin("http://h", "Other", "jiro:x");
  EXPECT_STREQ(keptLogin("http://h", "Club"), "taro:pw");
  EXPECT_EQ(keptLogin("http://g", "Club"), nullptr);
  // Keeping a login again for the same origin and realm replaces the old one.
  keepLogin("http://h", "Club", "taro:new");
  EXPECT_STREQ(keptLogin("http://h", "Club"), "taro:new");
  forgetLogin("http://h", "Club");
  EXPECT_EQ(keptLogin("http://h", "Club"), nullptr);
  EXPECT_STREQ(keptLogin("http://h", "Other"), "jiro:x");
  keepPin("https://h:8443", "sha256//abc=");
  EXPECT_STREQ(keptPin("https://h:8443"), "sha256//abc=");
  // The port is part of the key, so a pin kept for port 8443 says nothing about the same host on
  // the default port.
  EXPECT_EQ(keptPin("https://h"), nullptr);
  wipeTrustStore(&currentTrustStore());
  EXPECT_EQ(keptLogin("http://h", "Other"), nullptr);
  EXPECT_EQ(keptPin("https://h:8443"), nullptr);
}

TEST(FetchTrust, ReportedPin) {
  ScratchDir dir;
  dir.write("cert", "Pinned-Key: sha256//iau2XkjUOrkxbL4mMcPXxS/N2TOt+phka0nIQetMbTc=\n"
                    "Subject: CN = localhost\n");
  char key[kPinField];
  ASSERT_TRUE(reportedPin(dir.at("cert").c_str(), key, sizeof key));
  EXPECT_STREQ(key, "sha256//iau2XkjUOrkxbL4mMcPXxS/N2TOt+phka0nIQetMbTc=");
  // A report without a Pinned-Key line and a report that cannot be opened both give false.
  dir.write("none", "Subject: CN = localhost\n");
  EXPECT_FALSE(reportedPin(dir.at("none").c_str(), key, sizeof key));
  EXPECT_FALSE(reportedPin(dir.at("missing").c_str(), key, sizeof key));
}
