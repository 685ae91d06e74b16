// Where anchors land: the anchors file names the row whose text is the
// anchored element's content, for ids and <a name> anywhere in a page.
#include <gtest/gtest.h>

#include <sstream>

#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"

namespace {

// Holds the result of one conversion. When the options or the page are refused, lines stays empty
// and anchors holds the error text, so the failing comparison prints the reason.
struct Rendered {
  std::vector<std::string> lines;  // as UTF-8
  std::string anchors;
};

// Runs a page held in memory through parseOptions and convertPage. The whole options string goes
// in as one argument with the page name last, and convertPage takes its bytes from page, so
// page.htm is only a name here.
Rendered render(const std::string& page, const std::string& options) {
  MojiOptions o;
  std::string error, text;
  Rendered r;
  if (parseOptions({options, "page.htm"}, &o, &error) != 0) {
    r.anchors = "options: " + error;
    return r;
  }
  SideTexts side;
  if (convertPage(page.data(), page.size(), o, &text, &error, nullptr, &side) != 0) {
    r.anchors = error;
    return r;
  }
  // The expected texts are UTF-8 literals, so a rendering in another code is converted first,
  // while one already in UTF-8 is split as it is. Splitting with getline also means the newline
  // that ends the last row adds no empty row after it.
  std::istringstream in(layoutCode(o) == TextCode::kUtf8 ? text : toUtf8(text));
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  r.anchors = side.anchors;
  return r;
}

// One expected anchor. The text need only occur somewhere in the row, so a table's anchor is
// checked by its corner "┌" alone.
struct Landing {
  const char* name;
  const char* text;  // what the anchor's row holds
};

// The anchors list is complete: expectRows compares the count as well, so an element that should
// give no anchor, such as a script, is tested by leaving it out.
struct AnchorCase {
  const char* what;
  const char* page;
  const char* options;
  std::vector<Landing> anchors;  // in page order
};

const AnchorCase kCases[] = {
    {"headings", "<p>intro<h1 id=one>Alpha</h1><p>body<h2 id=two>Beta</h2><h3><a name=three>Gamma</a></h3>", "",
     {{"one", "Alpha"}, {"two", "Beta"}, {"three", "Gamma"}}},
    {"empty a name before a heading", "<p>before<a name=sec></a><h2>Section</h2>", "", {{"sec", "Section"}}},
    {"nested elements start on one row", "<div id=outer><section id=mid><p id=inner>Delta</p></section></div>", "",
     {{"outer", "Delta"}, {"mid", "Delta"}, {"inner", "Delta"}}},
    {"a table and its cells",
     "<p>top<table id=t border=1><tr id=r1><td id=c1>one<td>two</tr>"
     "<tr><td>three<td><p>x</p><p id=c4>four</p></table>",
     "", {{"t", "┌"}, {"r1", "one"}, {"c1", "one"}, {"c4", "four"}}},
    {"a table without rules", "<table border=0><tr><td>a<td>b<tr><td id=low>low<td>c</table>", "",
     {{"low", "low"}}},
    {"a caption starts the table", "<table id=t><caption>Cap</caption><tr><td>a<td>b</table>", "", {{"t", "Cap"}}},
    {"a table in a cell", "<table border=1><tr><td>out<td><table border=1><tr><td>p<td id=deep>deep</table></table>",
     "", {{"deep", "deep"}}},
    {"list items", "<ul id=list><li id=i1>first<li>second<ul><li id=i3>third</ul></ul><ol><li id=i4>fourth</ol>", "",
     {{"list", "first"}, {"i1", "first"}, {"i3", "third"}, {"i4", "fourth"}}},
    {"a word carried down by the wrap", "<p>aaaa bbbb cccc <span id=w>dddddd</span>", "/W20", {{"w", "dddddd"}}},
    {"a quote and pre", "<blockquote id=q>Quoted</blockquote><pre id=p>line1\nline2</pre>", "",
     {{"q", "Quoted"}, {"p", "line1"}}},
    {"a rule", "<p>a<hr id=rule><p>b", "", {{"rule", "───"}}},
    {"below the title line", "<title>T</title><p id=first>First", "", {{"first", "First"}}},
    {"below the refresh line", "<title>T</title>#0&gt;<meta http-equiv=refresh content='0;url=x'><p id=first>First",
     "", {{"first", "First"}}},
    {"nothing after the last anchor", "<p>end<span id=tail></span>", "", {{"tail", "end"}}},
    {"skipped content has none", "<head><meta id=m></head><script id=s></script><p id=shown>x", "",
     {{"shown", "x"}}},
};

// Where the UTF-8 rendering's widths move rows: wide characters, and
// narrow ones that Shift_JIS drew wide.
const AnchorCase kUtf8Cases[] = {
    {"a Hangul word carried down by the wrap", "<p>한국어 문장 <span id=w>다라마바사</span>", "/W20",
     {{"w", "다라마바사"}}},
    {"Cyrillic fits one line", "<p>Русский язык <span id=r>слово</span><p id=next>next", "/W20",
     {{"r", "слово"}, {"next", "next"}}},
    {"a title of wide characters", "<title>제목</title><h1 id=h>Ελληνικά</h1>", "", {{"h", "Ελληνικά"}}},
};

// Splits each "ROW NAME" line at its first blank. Blanks inside a name are percent-encoded, so "0
// x%20y%25" gives row 0 and the name "x%20y%25", still encoded. A line that does not start with a
// number, such as an error text left by render, makes std::stoul throw.
std::vector<std::pair<size_t, std::string>> anchorLines(const std::string& file) {
  std::vector<std::pair<size_t, std::string>> out;
  std::istringstream in(file);
  for (std::string l; std::getline(in, l);) {
    size_t sp = l.find(' ');
    out.emplace_back(std::stoul(l.substr(0, sp)), l.substr(sp + 1));
  }
  return out;
}

// Renders one case with anchors on and checks each name against the row it points at. The asserts
// return from this helper only, so the caller's loop goes on to the next case after a failure.
void expectRows(const AnchorCase& c, const std::string& code) {
  Rendered r = render(c.page, "/A " + code + " " + c.options);
  auto got = anchorLines(r.anchors);
  // The counts must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(got.size(), c.anchors.size()) << c.what << ":\n" << r.anchors;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].second, c.anchors[i].name) << c.what;
    // Rows count from 0, so the last valid one is lines.size() - 1. This guards the indexing in
    // the next check.
    ASSERT_LT(got[i].first, r.lines.size()) << c.what;
    EXPECT_NE(r.lines[got[i].first].find(c.anchors[i].text), std::string::npos)
        << c.what << ": " << c.anchors[i].name << " at row " << got[i].first << " holds \"" << r.lines[got[i].first] << "\"";
  }
}

TEST(MojiAnchors, RowsHoldTheAnchoredText) {
  for (const AnchorCase& c : kCases) expectRows(c, "");
}

// The common cases run again because a row can move when characters change width. "Русский язык
// слово" takes 7+1+4+1+5 = 18 columns when its letters are narrow and fits /W20, but would take 34
// with each letter drawn two columns wide.
TEST(MojiAnchors, RowsHoldTheAnchoredTextInTheUtf8Rendering) {
  for (const AnchorCase& c : kCases) expectRows(c, "/O2");
  for (const AnchorCase& c : kUtf8Cases) expectRows(c, "/O2");
}

// Compares the whole anchors text, row numbers included. In the first case the title line is row 0
// and a blank row follows it, so the heading lands on row 2. The page's bytes 8F CD come out as
// %8F%CD, not as the UTF-8 form of the character.
TEST(MojiAnchors, NamesAreInThePagesOwnBytesPercentEncoded) {
  struct { const char* what; std::string page; const char* expected; } cases[] = {
      {"rows count from 0, title line included", "<title>T</title><h1 id=a>A</h1>", "2 a\n"},
      {"character references are decoded", "<p id=\"a&amp;b&#x41;\">x", "0 a&bA\n"},
      {"blanks, percent and controls are encoded", "<p id='x y%'>x<p><a name=\"t\tab\">y</a>", "0 x%20y%25\n2 t%09ab\n"},
      {"a Shift_JIS page gives Shift_JIS", "<meta charset=shift_jis><p id=\"\x8F\xCD\">x", "0 %8F%CD\n"},
      {"a UTF-8 page gives UTF-8", "<meta charset=utf-8><p id=\"\xE7\xAB\xA0\">x", "0 %E7%AB%A0\n"},
      {"id and name alike give one line", "<a id=same name=same>x</a>", "0 same\n"},
      {"id and name both", "<a id=one name=two>x</a>", "0 one\n0 two\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.page, "/A").anchors, c.expected) << c.what;
}

// render passes a SideTexts in both calls, so it is the /A option, not the pointer, that makes the
// anchors text appear.
TEST(MojiAnchors, OnlyWrittenWhenAsked) {
  EXPECT_EQ(render("<p id=x>x", "").anchors, "");
  EXPECT_EQ(render("<p id=x>x", "/A").anchors, "0 x\n");
}

}  // namespace
