// A refresh: its content read as browsers read it, and its line at the top
// of the text with the link extractor's mark, wherever the page put it.
#include <gtest/gtest.h>

#include "companions/moji/forms.h"
#include "companions/moji/moji_check_helper.h"

namespace {

TEST(MojiRefresh, ContentIsReadAsBrowsersReadIt) {
  // A row is found only when there is a target: "5;" has a good delay and still gives false. A
  // fraction is dropped, so ".5" gives 0, and a delay too long for a long comes out as 1L << 30.
  // The word url counts as a prefix only with its "=", so "url 'x'" is itself the target.
  struct { const char* content; bool found; long seconds; const char* url; } cases[] = {
      {"0; url=next.html", true, 0, "next.html"},
      {"5;URL='a b.html'", true, 5, "a b.html"},
      {"3, other.html", true, 3, "other.html"},
      {"  7  ;  url =  \"q.html\" trailing", true, 7, "q.html"},
      {"1; urlish.html", true, 1, "urlish.html"},
      {"2; url 'x'", true, 2, "url 'x'"},
      {".5; url=z", true, 0, "z"},
      {"99999999999999999999; url=z", true, 1L << 30, "z"},
      {"5", false, 0, ""},
      {"5;  ", false, 0, ""},
      {"5; url=", false, 0, ""},
      {"abc; url=x", false, 0, ""},
      {"5x; url=x", false, 0, ""},
  };
  for (const auto& c : cases) {
    // No row expects a negative delay, so a call that returns true without setting seconds fails
    // the comparison below.
    long seconds = -1;
    std::string url;
    EXPECT_EQ(refreshOf(c.content, &seconds, &url), c.found) << c.content;
    if (!c.found) continue;
    EXPECT_EQ(seconds, c.seconds) << c.content;
    EXPECT_EQ(url, c.url) << c.content;
  }
}

TEST(MojiRefresh, ALineAtTheTopNamesTheTarget) {
  const std::string opts = "/Bhttp://h/dir/page.htm";
  // A mark standing before the meta moves with it: "#4&gt;" inside the div between x and y comes
  // out as "#4>" on the top line, and nothing of it stays between them.
  struct { const char* what; const char* page; const char* text; } cases[] = {
      {"marked, under the title", "<head>#0&gt;<meta http-equiv=refresh content=\"0;url=next.htm\"><title>T</title>"
       "</head><p>#1&gt;<a href=next.htm>go</a>", "TITLE : T\n\n[再読込 →] #0>http://h/dir/next.htm\n\n#1>go\n"},
      {"no title", "#3&gt;<meta http-equiv=REFRESH content='5; url=/top'><p>x", "[再読込 →] #3>http://h/top\n\nx\n"},
      {"not marked", "<meta http-equiv=refresh content='1;url=http://o/'><p>x", "[再読込 →] http://o/\n\nx\n"},
      {"against the page's base", "<base href=http://b/sub/><meta http-equiv=refresh content='0;url=n'><p>x",
       "[再読込 →] http://b/sub/n\n\nx\n"},
      {"the first one counts", "<meta http-equiv=refresh content='0;url=a'><meta http-equiv=refresh content='0;url=b'>",
       "[再読込 →] http://h/dir/a\n"},
      {"a reload names no target", "<meta http-equiv=refresh content=30><p>x", "x\n"},
      {"another meta", "<meta name=refresh content='0;url=a'><p>x", "x\n"},
      {"in the body", "<p>x</p><div>#4&gt;<meta http-equiv=refresh content='0;url=b'></div><p>y",
       "[再読込 →] #4>http://h/dir/b\n\nx\n\ny\n"},
      {"in a table", "<table><tr><td>c<meta http-equiv=refresh content='2;url=t'></table>",
       "[再読込 →] http://h/dir/t\n\nc\n"},
      {"the head's before the body's", "<head><meta http-equiv=refresh content='0;url=a'></head>"
       "<body><meta http-equiv=refresh content='0;url=b'><p>x", "[再読込 →] http://h/dir/a\n\nx\n"},
      {"a body's without a URL passes", "<p>x<meta http-equiv=refresh content=5><meta http-equiv=refresh content='1;url=c'>",
       "[再読込 →] http://h/dir/c\n\nx\n"},
      {"a template's is none", "<p>x<template><meta http-equiv=refresh content='0;url=t'></template>", "x\n"},
  };
  // The whole text is compared, so a second refresh line, a mark left behind or a missing blank
  // line fails too. The expected texts are UTF-8, hence the conversion.
  for (const auto& c : cases) EXPECT_EQ(toUtf8(renderPage(c.page, opts)), c.text) << c.what;
}

}  // namespace
