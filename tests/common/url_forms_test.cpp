// URL forms: schemes, typed Shift_JIS, fragments compared decoded, and
// URLs made readable on the console.
#include "common/url_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "support/sjis.h"

namespace {

std::string owned(char* text) {
  std::string s = text ? text : "(null)";
  hostFree(text);
  return s;
}

TEST(UrlForms, SchemeLength) {
  struct { const char* text; size_t length; } cases[] = {
      {"http://h/", 4}, {"HTTP://h/", 4}, {"Https://h", 5}, {"FILE:///x", 4},
      {"svn+ssh://h", 7}, {"mailto:a", 6}, {"host:8080/x", 0}, {"1http://", 0},
      {"www.example.com", 0}, {"/usr/share", 0}, {"", 0}, {"a b:c", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(urlSchemeLength(c.text), c.length) << c.text;
  EXPECT_TRUE(hasUrlScheme("FiLe:///x", "file"));
  EXPECT_FALSE(hasUrlScheme("files:///x", "file"));
}

// The line editor holds Shift_JIS: the URL goes out as UTF-8, escaped.
TEST(UrlForms, TypedTextBecomesUtf8) {
  struct { std::string typed; const char* url; } cases[] = {
      {sjis("http://h/日本語.html"), "http://h/%E6%97%A5%E6%9C%AC%E8%AA%9E.html"},
      {sjis("h.example/ア?q=漢字"), "http://h.example/%E3%82%A2?q=%E6%BC%A2%E5%AD%97"},
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/%E6%97%A5", "http://h/%E6%97%A5"},  // escapes stay as typed
      {"www.example.com", "http://www.example.com"},
      {"HTTP://h/", "HTTP://h/"},
      {"/nonexistent-tabiro/x.html", "file:///nonexistent-tabiro/x.html"},  // a path, not "http:///"
  };
  for (const auto& c : cases) EXPECT_EQ(owned(typedUrlFrom(c.typed.c_str())), c.url) << c.url;
}

TEST(UrlForms, Fragments) {
  EXPECT_STREQ(urlFragment("http://h/p?q=1#sec.2"), "#sec.2");
  EXPECT_EQ(urlFragment("http://h/p?q=1"), nullptr);
  EXPECT_EQ(owned(urlWithoutFragment("http://h/p?q#a#b")), "http://h/p?q");
  EXPECT_EQ(owned(urlWithoutFragment("http://h/p")), "http://h/p");
}

TEST(UrlForms, NamesCompareDecoded) {
  struct { const char* a; const char* b; bool same; } cases[] = {
      {"ftn.1", "ftn.1", true},
      {"a%20b", "a b", true},
      {"%E6%97%A5", "\xE6\x97\xA5", true},
      {"%e6%97%a5", "%E6%97%A5", true},
      {"a%2", "a%2", true},  // a bare "%" is itself
      {"ftn.1", "ftn.10", false},
      {"Sec", "sec", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sameDecoded(c.a, strlen(c.a), c.b, strlen(c.b)), c.same) << c.a << " / " << c.b;
}

// What the link number's RETURN shows: the characters the reader reads.
TEST(UrlForms, ReadableOnTheConsole) {
  struct { const char* url; std::string shown; } cases[] = {
      {"http://h/%E6%97%A5%E6%9C%AC.html", sjis("http://h/日本.html")},
      {"http://h/\xE6\x97\xA5%E6%9C%AC", sjis("http://h/日本")},
      {"http://h/a%20b?x=1&y=%26", "http://h/a%20b?x=1&y=%26"},  // ASCII escapes mean something
      {"http://h/%E6%97", "http://h/%E6%97"},                     // half a character
      {"http://h/%C0%AF", "http://h/%C0%AF"},                     // an overlong form
      {"http://h/%F0%9F%98%80", "http://h/%F0%9F%98%80"},         // no CP932 form
      {"http://h/\x93\xFA", "http://h/\x93\xFA"},                 // Shift_JIS as it came
      {"http://h/ok\x1b[18Dbank/\r", "http://h/ok%1B[18Dbank/%0D"},  // no byte moves the cursor
  };
  for (const auto& c : cases) {
    char out[256];
    readableUrl(c.url, out, sizeof out);
    EXPECT_EQ(std::string(out), c.shown) << c.url;
  }
  char small[12];
  readableUrl("http://h/%E6%97%A5%E6%9C%AC", small, sizeof small);
  EXPECT_EQ(std::string(small), sjis("http://h/日"));  // never half a character
}

}  // namespace
