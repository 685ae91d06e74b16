/*
 * Checks the pieces that remember logins and server keys during a run. urlOrigin reduces a URL to
 * the origin that entries are filed under, loginChallenge takes realm and scheme from a saved
 * response header, and reportedPin takes a key from a certificate report. keepLogin and keepPin
 * put entries into one shared store, which wipeTrustStore empties.
 */
#include "tabiro/core/fetch_trust.h"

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
      {"file:///tmp/a", "file://"},
      {"no-scheme", "-"},
  };
  for (const Case& c : cases) {
    char out[kTrustOriginField];
    // The buffer is read only when urlOrigin reports success.
    std::string got = urlOrigin(c.url, out, sizeof out) ? out : "-";
    EXPECT_EQ(got, c.origin) << c.url;
  }
}

TEST(FetchTrust, LoginChallenges) {
  // Only a 401 asks for a login, and only Basic and Digest are accepted, matched as whole words in
  // any letter case. Digest wins wherever it stands: from Basic B, Digest D, Basic C the answer is
  // D. A challenge without a realm still counts and gives an empty one.
  struct Case {
    const char* header;
    const char* realm;  // "-": no login asked for
    const char* scheme;
  } cases[] = {
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Club\"\n", "Club", "Basic"},
      {"HTTP/1.1 401 Unauthorized\nwww-authenticate: digest realm=\"a b\", nonce=\"x\"\n", "a b",
       "Digest"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Bearer\nWWW-Authenticate: Basic realm=R\n", "R",
       "Basic"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=B\n"
       "WWW-Authenticate: Digest realm=D, nonce=n\nWWW-Authenticate: Basic realm=C\n",
       "D", "Digest"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic\n", "", "Basic"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: BasicX realm=x\n", "-", "-"},
      {"HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Negotiate\n", "-", "-"},
      {"HTTP/1.1 200 OK\nWWW-Authenticate: Basic realm=x\n", "-", "-"},
      {"HTTP/1.1 401 Unauthorized\n", "-", "-"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    dir.write("res", c.header);
    char realm[kRealmField] = "?";
    // Rows that ask for no login expect this "-" back, so they also check that scheme is left
    // untouched.
    const char* scheme = "-";
    bool asked = loginChallenge(dir.at("res").c_str(), realm, sizeof realm, &scheme);
    EXPECT_EQ(asked ? std::string(realm) : "-", c.realm) << c.header;
    EXPECT_STREQ(scheme, c.scheme) << c.header;
  }
  const char* scheme = nullptr;
  EXPECT_FALSE(loginChallenge("/nonexistent/res", nullptr, 0, &scheme));
}

// Logins are kept per origin and realm, keys per origin; a realm's login
// forgotten after it failed; closing wipes everything.
TEST(FetchTrust, KeptForTheRunOnly) {
  FreshBrowser fresh;
  keepLogin("http://h", "Club", "taro:pw");
  keepLogin("http://h", "Other", "jiro:x");
  EXPECT_STREQ(keptLogin("http://h", "Club"), "taro:pw");
  EXPECT_EQ(keptLogin("http://g", "Club"), nullptr);
  // A second login for the same origin and realm replaces the first.
  keepLogin("http://h", "Club", "taro:new");
  EXPECT_STREQ(keptLogin("http://h", "Club"), "taro:new");
  forgetLogin("http://h", "Club");
  EXPECT_EQ(keptLogin("http://h", "Club"), nullptr);
  EXPECT_STREQ(keptLogin("http://h", "Other"), "jiro:x");
  keepPin("https://h:8443", "sha256//abc=");
  EXPECT_STREQ(keptPin("https://h:8443"), "sha256//abc=");
  // The port is part of the origin, so a key kept for port 8443 is not found for the same host
  // without it.
  EXPECT_EQ(keptPin("https://h"), nullptr);
  wipeTrustStore(&currentTrustStore());
  EXPECT_EQ(keptLogin("http://h", "Other"), nullptr);
  EXPECT_EQ(keptPin("https://h:8443"), nullptr);
}

TEST(FetchTrust, ReportedPin) {
  ScratchDir dir;
  // The key is everything after the label up to the line end, including the sha256// in front.
  dir.write("cert", "Pinned-Key: sha256//iau2XkjUOrkxbL4mMcPXxS/N2TOt+phka0nIQetMbTc=\n"
                    "Subject: CN = localhost\n");
  char key[kPinField];
  ASSERT_TRUE(reportedPin(dir.at("cert").c_str(), key, sizeof key));
  EXPECT_STREQ(key, "sha256//iau2XkjUOrkxbL4mMcPXxS/N2TOt+phka0nIQetMbTc=");
  dir.write("none", "Subject: CN = localhost\n");
  EXPECT_FALSE(reportedPin(dir.at("none").c_str(), key, sizeof key));
  EXPECT_FALSE(reportedPin(dir.at("missing").c_str(), key, sizeof key));
}
