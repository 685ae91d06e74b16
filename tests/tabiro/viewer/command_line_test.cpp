// Viewer command lines: every sequence of a template, each word exactly
// one shell word whatever the URL holds.
#include "tabiro/viewer/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"
#include "tabiro/viewer/page.h"

namespace {

// A text page as the core hands it over: %F and %T are its body.
Page textPage(const char* url, const char* body) {
  return Page{kTextPage, url, nullptr, body, "", "", nullptr, body, body, nullptr, nullptr, nullptr};
}

TEST(ExpandCommand, TemplateSequences) {
  Page page = textPage("http://h/a.txt", "/w/_TB_AA.AAA");
  struct {
    const char* templ;
    size_t size;
    const char* expected;
  } cases[] = {
      {"%U", 128, "'http://h/a.txt'"},
      {"view %F %%", 128, "view '/w/_TB_AA.AAA' %"},
      {"x%", 128, "x"},
      {"%Q%U", 128, "'http://h/a.txt'"},
      {"less %T", 128, "less '/w/_TB_AA.AAA'"},
      {"", 128, ""},
      {"abcdefghijklmnop", 10, "abcdefghi"},
      // A word that does not fit whole runs nothing at all.
      {"cat %F", 12, ""},
      {"%U", 16, ""},
      {"%U", 17, "'http://h/a.txt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    char out[128];
    EXPECT_STREQ(expandCommand(page, c.templ, out, c.size), c.expected);
  }
}

struct WordCase {
  const char* url;
  const char* expected;
};

// Each URL is one single-quoted word, byte for byte; only "'" is spelled
// as the shell needs it.
const WordCase kWords[] = {
    {"http://host:8080/~user/dir/a.html#top", "'http://host:8080/~user/dir/a.html#top'"},
    {"http://h/cgi?a=1&b=2;c=$(id)", "'http://h/cgi?a=1&b=2;c=$(id)'"},
    {"http://h/it's", "'http://h/it'\\''s'"},
    {"http://h/''", "'http://h/'\\'''\\'''"},
    {"http://h/\x83\x5C\xA0", "'http://h/\x83\x5C\xA0'"},
    {"", "''"},
};

TEST(ExpandCommand, UrlIsOneQuotedWord) {
  for (const WordCase& c : kWords) {
    SCOPED_TRACE(c.url);
    Page page = textPage(c.url, "/b");
    char out[128];
    EXPECT_STREQ(expandCommand(page, "%U", out, sizeof out), c.expected);
  }
}

// What a real shell makes of "printf [%s] <expanded URL>": the URL itself,
// byte for byte, as one word, and nothing run.
TEST(ExpandCommand, ShellGetsTheExactUrl) {
  ScratchDir dir;
  std::string marker = dir.at("ran");
  std::string crafted[] = {"http://h/;touch " + marker, "http://h/$(touch " + marker + ")",
                           "http://h/`touch " + marker + "`", "http://h/|touch " + marker,
                           "http://h/\ntouch " + marker, "http://h/&&touch " + marker,
                           "http://h/cgi?a=1&b=2;c=$(x)'d", "http://h/'$(touch " + marker + ")'",
                           "http://h/ a  b\t*"};
  for (const std::string& url : crafted) {
    SCOPED_TRACE(url);
    Page page = textPage(url.c_str(), "/b");
    char line[512];
    expandCommand(page, "printf '[%%s]' %U", line, sizeof line);
    FILE* shell = popen(line, "r");
    ASSERT_NE(shell, nullptr);
    char got[512] = "";
    size_t n = fread(got, 1, sizeof got - 1, shell);
    got[n] = '\0';
    pclose(shell);
    EXPECT_EQ(std::string(got), "[" + url + "]");
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

}  // namespace
