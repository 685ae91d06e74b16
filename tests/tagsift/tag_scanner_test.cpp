// The tag scanner: input bytes to marked page and link list.
#include "tagsift/tag_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "tagsift/scan_helper.h"

namespace {

using std::string;

const string kEsc = "\x1b";
const string kJisIn = kEsc + "$B";
const string kJisOut = kEsc + "(B";

struct ScanCase {
  const char* name;
  string html;
  string page;
  string links;
};

// Links resolve against the built-in base, so "x" is "http //host/x".
const ScanCase kScanCases[] = {
    {"no tags", "just text\r\nand more", "just text\r\nand more", ""},
    {"anchor, quoted", "<A HREF=\"x.html\">Next</A>", "#0&gt;<A HREF=\"x.html\">Next</A>",
     "http //host/x.html\r\n"},
    {"img then anchor, unquoted", "<IMG SRC=i.gif><A HREF=y.html>",
     "[0]<IMG SRC=i.gif>#1&gt;<A HREF=y.html>", "http //host/i.gif\r\nhttp //host/y.html\r\n"},
    {"frame and area", "<FRAME SRC=f.html><AREA HREF=m.html>",
     "#0&gt;<FRAME SRC=f.html>#1&gt;<AREA HREF=m.html>",
     "http //host/f.html\r\nhttp //host/m.html\r\n"},
    {"lower and mixed case", "<a href=a><ImG sRc=b>", "#0&gt;<a href=a>[1]<ImG sRc=b>",
     "http //host/a\r\nhttp //host/b\r\n"},
    {"single quotes", "<a href='q.html'>", "#0&gt;<a href='q.html'>", "http //host/q.html\r\n"},
    {"white space in the tag", "< a\r\nhref = \"x\" >", "#0&gt;< a\r\nhref = \"x\" >",
     "http //host/x\r\n"},
    {"name only", "<A NAME=top>", "<A NAME=top>", ""},
    {"link attribute after another", "<a name=n href=x>", "#0&gt;<a name=n href=x>",
     "http //host/x\r\n"},
    {"two hrefs: the first", "<a href=one href=two>", "#0&gt;<a href=one href=two>",
     "http //host/one\r\n"},
    {"wrong attribute for the kind", "<img href=x><a src=y>", "<img href=x><a src=y>", ""},
    {"link and form tags", "<LINK HREF=s.css><FORM ACTION=go>", "<LINK HREF=s.css><FORM ACTION=go>",
     ""},
    {"tag name prefix is another tag", "<abbr href=x><areas href=y>",
     "<abbr href=x><areas href=y>", ""},
    {"hyphen ends the tag scan", "<a data-x=1 href=y>", "<a data-x=1 href=y>", ""},
    {"comment hides a link", "<!-- <a href=x> -->", "<!-- <a href=x> -->", ""},
    {"<!--> is a whole comment", "<!--><a href=x>", "<!-->#0&gt;<a href=x>", "http //host/x\r\n"},
    {"comment ends at the first -->", "<!-- a -- b --><a href=x>-->",
     "<!-- a -- b -->#0&gt;<a href=x>-->", "http //host/x\r\n"},
    {"unclosed comment", "<!-- <a href=x>", "<!-- <a href=x>", ""},
    {"quoted value holds >", "<a href=\"a>b\">t", "#0&gt;<a href=\"a>b\">t",
     "http //host/a>b\r\n"},
    // The link drops them; the marked page shows them as '_'.
    {"line breaks in a value", "<a href=\"a\r\nb\nc\">", "#0&gt;<a href=\"a__b_c\">",
     "http //host/abc\r\n"},
    {"line breaks outside the link stay", "<a title=\"t\r\n\" href=x>",
     "#0&gt;<a title=\"t\r\n\" href=x>", "http //host/x\r\n"},
    {"JIS run in a value hides a quote", "<a href=\"" + kJisIn + "\"!" + kJisOut + ".html\">",
     "#0&gt;<a href=\"" + kJisIn + "\"!" + kJisOut + ".html\">",
     "http //host/%1B$B\"!%1B(B.html\r\n"},
    {"JIS run in an unquoted value hides >", "<a href=" + kJisIn + ">!" + kJisOut + "x>",
     "#0&gt;<a href=" + kJisIn + ">!" + kJisOut + "x>",
     "http //host/%1B$B>!%1B(Bx\r\n"},
    {"JIS run in a comment hides -->", "<!-- " + kJisIn + "-->" + kJisOut + " --><a href=x>",
     "<!-- " + kJisIn + "-->" + kJisOut + " -->#0&gt;<a href=x>", "http //host/x\r\n"},
    {"JIS run in text hides <", kJisIn + "<a href=q>" + kJisOut + "<a href=x>",
     kJisIn + "<a href=q>" + kJisOut + "#0&gt;<a href=x>", "http //host/x\r\n"},
    {"other escapes are plain bytes", kEsc + "(B<a href=x>", kEsc + "(B#0&gt;<a href=x>",
     "http //host/x\r\n"},
    {"unclosed JIS run", kJisIn + "<a href=x>", kJisIn + "<a href=x>", ""},
    {"end mark inside the file", "ab<a href=x>\x1a<a href=y>", "ab#0&gt;<a href=x>",
     "http //host/x\r\n"},
    {"end mark inside a quoted value", "<a href=\"x\x1ay\">", "#0&gt;<a href=\"x",
     "http //host/x\r\n"},
    {"unclosed quote takes the rest", "<a href=\"x.html>more", "#0&gt;<a href=\"x.html>more",
     "http //host/x.html>more\r\n"},
    {"tag cut off by the end", "<a href=x.html", "#0&gt;<a href=x.html",
     "http //host/x.html\r\n"},
    {"= at the end gives an empty link", "<a href=", "#0&gt;<a href=", "http //host/\r\n"},
    {"= before > gives an empty link", "<a href=>t", "#0&gt;<a href=>t", "http //host/\r\n"},
    {"empty quoted value", "<a href=\"\">", "#0&gt;<a href=\"\">", "http //host/\r\n"},
    {"end tags and stray <", "</a><<a href=x> < >", "</a><#0&gt;<a href=x> < >",
     "http //host/x\r\n"},
    {"quote out of place ends the tag", "<a \"x\" href=y>", "<a \"x\" href=y>", ""},
    {"slash before > ends the tag after the link", "<img src=\"i\" /><a href=x>",
     "[0]<img src=\"i\" />#1&gt;<a href=x>", "http //host/i\r\nhttp //host/x\r\n"},
    // A bare link attribute has no value and gives no link; a later value
    // of another attribute is not taken for it.
    {"bare href gives no link", "<a href target=_blank>", "<a href target=_blank>", ""},
    {"bare href, then a valued one", "<a href href=x>", "#0&gt;<a href href=x>",
     "http //host/x\r\n"},
};

TEST(TagScanner, MarksAndLinks) {
  for (const ScanCase& c : kScanCases) {
    ScanResult r = scanText(c.html);
    EXPECT_EQ(r.page, c.page) << c.name;
    EXPECT_EQ(r.links, c.links) << c.name;
  }
}

// Marks count across kinds, in document order, past one digit.
TEST(TagScanner, MarksNumberedInOrder) {
  string html, page, links;
  for (int i = 0; i < 12; ++i) {
    bool img = i % 3 == 0;
    string tag = img ? "<img src=p" + std::to_string(i) + ">" : "<a href=p" + std::to_string(i) + ">";
    html += tag + "t";
    page += (img ? "[" + std::to_string(i) + "]" : "#" + std::to_string(i) + "&gt;") + tag + "t";
    links += "http //host/p" + std::to_string(i) + "\r\n";
  }
  ScanResult r = scanText(html);
  EXPECT_EQ(r.page, page);
  EXPECT_EQ(r.links, links);
  EXPECT_EQ(r.marks, 12u);
}

TEST(TagScanner, LinksResolveAgainstTheBase) {
  ScanResult r = scanText("<a href=\"../up.html#s\">", "http://www.example/d/e/page.html");
  EXPECT_EQ(r.links, "http //www.example/d/up.html\r\n");
  EXPECT_EQ(r.page, "#0&gt;<a href=\"../up.html#s\">");
}

TEST(TagScanner, TagKindsIgnoreCaseOnly) {
  struct {
    const char* name;
    TagKind kind;
  } cases[] = {{"A", kTagA},         {"a", kTagA},         {"IMG", kTagImg}, {"iMg", kTagImg},
               {"FRAME", kTagFrame}, {"Area", kTagArea},   {"AB", kTagOther}, {"", kTagOther},
               {"FRAMESET", kTagOther}, {"IM", kTagOther}};
  for (auto& c : cases) EXPECT_EQ(tagKindOf(c.name, strlen(c.name)), c.kind) << c.name;
}

}  // namespace
