// The links as the dump lists them: a URL a reader can copy, whatever the
// page put in its hrefs.
#include "tabiro/core/program/dump_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"

namespace {

TEST(DumpTest, LinksAsUrls) {
  const struct {
    const char* line;  // as the link extractor writes it
    const char* fragment;
    const char* expected;
  } cases[] = {
      {"http //h/d/a.html", nullptr, "http://h/d/a.html"},
      {"http //h/b.html", "part", "http://h/b.html#part"},
      {"http //h/b.html", "", "http://h/b.html"},
      {"http //h/a b.html?q=1 2", nullptr, "http://h/a%20b.html?q=1%202"},
      {"http //h/\xe6\x97\xa5", "s \x93\xfa", "http://h/%E6%97%A5#s%20%93%FA"},
      {"http //h/\x1b[2J\x7f", nullptr, "http://h/%1B[2J%7F"},
      {"mailto a@b", nullptr, "mailto:a@b"},
      {"noscheme", nullptr, "noscheme"},
  };
  for (const auto& c : cases) {
    char* got = dumpedLink(c.line, c.fragment);
    EXPECT_EQ(std::string(got ? got : "(null)"), c.expected) << c.line;
    hostFree(got);
  }
}

}  // namespace
