// The tag scanner: input bytes to marked page and link list.
#include "tagsift/tag_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "tagsift/scan_helper.h"

namespace {

using std::string;

// These strings are built at run time in the order they are written, and the two below and several
// case tables are made from this one. It has to stay above them, or they would be built from a
// string that does not exist yet.
const string kEsc = "\x1b";
// ISO-2022-JP switches to two-byte Japanese characters here. Until the switch back, bytes that
// look like a quote, '<' or '>' are halves of characters, so the scanner must not act on them. The
// cases put such bytes in pairs: "\"!" is one character, not a closing quote and a '!'.
const string kJisIn = kEsc + "$B";
// Switches back to ASCII, after which markup counts again. With no kJisIn before it, this sequence
// has no effect, and a link right behind it is still found.
const string kJisOut = kEsc + "(B";

// One row of the case tables. Rows are filled by position and the last three fields have the same
// type, so swapping the expected page and links compiles and shows up only as a failing test.
struct ScanCase {
  // Printed when a check fails. The rows of a table share the same two checks, so the reported
  // source line alone does not tell which row broke.
  const char* name;
  // A std::string, so that rows can join the escape sequences above to literals. When adding rows,
  // remember that a hex escape takes in all hex digits after it: "\x1ay" is the end mark and a
  // 'y', but "\x1ab" would be one oversized escape.
  string html;
  // The input with marks put in front of its link tags, counted from 0: "[n]" for an image,
  // "#n&gt;" for the other kinds. Two more differences are possible: a line break byte inside a
  // marked href or src becomes '_', and the page stops at an end mark (0x1a).
  string page;
  // One line per mark, in mark order, each ended by "\r\n", so line n belongs to mark n. Addresses
  // are absolute and written with a space where the scheme's colon would be. No marks means an
  // empty string, not an empty line.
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
    {"iframe, its fallback's link too", "<IFRAME SRC=v.html><a href=w>w</a></IFRAME><iframe name=n>",
     "#0&gt;<IFRAME SRC=v.html>#1&gt;<a href=w>w</a></IFRAME><iframe name=n>",
     "http //host/v.html\r\nhttp //host/w\r\n"},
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
    // The page is compared byte for byte. For the value "a\r\nb\nc" the three line break bytes
    // give three underscores, "a__b_c", so the value keeps its length. EXPECT rather than ASSERT
    // lets the remaining rows run after a failure.
    EXPECT_EQ(r.page, c.page) << c.name;
    // Link text is changed more than the page is: line breaks vanish ("abc" in the same row) and
    // the escape byte is written as %1B, while the other bytes of a JIS run, even '"' and '>', go
    // through as they are.
    EXPECT_EQ(r.links, c.links) << c.name;
  }
}

// Marks count across kinds, in document order, past one digit.
TEST(TagScanner, MarksNumberedInOrder) {
  // The input and both expected outputs grow together, one tag per round, so the expectations
  // follow from the same counter as the input.
  string html, page, links;
  for (int i = 0; i < 12; ++i) {
    // Rounds 0, 3, 6 and 9 give images and the rest anchors. Both kinds draw on one counter: the
    // image of round 3 is "[3]", not "[1]", and the anchor after it is "#4&gt;".
    bool img = i % 3 == 0;
    string tag = img ? "<img src=p" + std::to_string(i) + ">" : "<a href=p" + std::to_string(i) + ">";
    html += tag + "t";
    const string n = std::to_string(i);
    // The mark comes before the whole tag. Round 10 is an anchor (10 % 3 is 1), so the page gets
    // "#10&gt;<a href=p10>t" and the links get "http //host/p10".
    page += (img ? "[" + n + "]" : "#" + n + "&gt;") + tag + "t";
    links += "http //host/p" + std::to_string(i) + "\r\n";
  }
  ScanResult r = scanText(html);
  EXPECT_EQ(r.page, page);
  EXPECT_EQ(r.links, links);
  // The number of marks set, one more than the last mark's number, 11.
  EXPECT_EQ(r.marks, 12u);
}

// The first BASE with an HREF sets the base of the links after it; it
// gets no mark and no line, and the page keeps it as written.
const ScanCase kBaseCases[] = {
    {"later links only",
     "<a href=a><base href=\"http://b.example/d/\"><a href=x><img src=../i>",
     "#0&gt;<a href=a><base href=\"http://b.example/d/\">#1&gt;<a href=x>[2]<img src=../i>",
     "http //host/d1/a\r\nhttp //b.example/d/x\r\nhttp //b.example/i\r\n"},
    {"the first one only", "<base href=/one/><base href=/two/><a href=x>",
     "<base href=/one/><base href=/two/>#0&gt;<a href=x>", "http //host/one/x\r\n"},
    {"resolved against the given base", "<base href=\"../d2/&amp;/p.html?q=/s\"><a href=\"#f\">",
     "<base href=\"../d2/&amp;/p.html?q=/s\">#0&gt;<a href=\"#f\">",
     "http //host/d2/&/p.html?q=/s\r\n"},
    {"a BASE without HREF is passed over", "<base target=_top><base href><BASE HREF=/e/><a href=x>",
     "<base target=_top><base href><BASE HREF=/e/>#0&gt;<a href=x>", "http //host/e/x\r\n"},
    {"in a comment it is no BASE", "<!-- <base href=/c/> --><a href=x>",
     "<!-- <base href=/c/> -->#0&gt;<a href=x>", "http //host/d1/x\r\n"},
    {"a refresh after it resolves against it",
     "<base href=/r/><meta http-equiv=refresh content=\"0;url=n.html\">",
     "<base href=/r/>#0&gt;<meta http-equiv=refresh content=\"0;url=n.html\">",
     "http //host/r/n.html\r\n"},
};

TEST(TagScanner, BaseSetsTheBase) {
  for (const ScanCase& c : kBaseCases) {
    // The base given here is a page in a directory, so its file name drops out: "a" becomes
    // host/d1/a. In the first row the link before the BASE uses that directory, "x" after it goes
    // to b.example/d/x, and "../i" climbs to b.example/i.
    ScanResult r = scanText(c.html, "http://host/d1/page.html");
    EXPECT_EQ(r.page, c.page) << c.name;
    // In the row with a query, "#f" resolves to the whole base, query included. The slash in
    // "?q=/s" is no path separator, and "&amp;" has been decoded to "&".
    EXPECT_EQ(r.links, c.links) << c.name;
  }
}

// A META refresh that names a URL is a link: its mark stands right in
// front of the tag, as every other link's does.
const ScanCase kRefreshCases[] = {
    {"refresh with a URL", "<p><meta http-equiv=\"refresh\" content=\"0; url=next.html\">",
     "<p>#0&gt;<meta http-equiv=\"refresh\" content=\"0; url=next.html\">",
     "http //host/next.html\r\n"},
    {"attributes in any order and case", "<META CONTENT='5;URL=/a.html' Http-Equiv=REFRESH>",
     "#0&gt;<META CONTENT='5;URL=/a.html' Http-Equiv=REFRESH>", "http //host/a.html\r\n"},
    {"numbered with the other links",
     "<a href=a><meta http-equiv=refresh content=\"1;url=b\"><img src=c>",
     "#0&gt;<a href=a>#1&gt;<meta http-equiv=refresh content=\"1;url=b\">[2]<img src=c>",
     "http //host/a\r\nhttp //host/b\r\nhttp //host/c\r\n"},
    {"a refresh of the page itself gives nothing", "<meta http-equiv=refresh content=5>",
     "<meta http-equiv=refresh content=5>", ""},
    {"other http-equiv gives nothing",
     "<meta http-equiv=\"Content-Type\" content=\"0; url=x.html\"><a href=y>",
     "<meta http-equiv=\"Content-Type\" content=\"0; url=x.html\">#0&gt;<a href=y>",
     "http //host/y\r\n"},
    {"content alone gives nothing", "<meta name=refresh content=\"0; url=x\">",
     "<meta name=refresh content=\"0; url=x\">", ""},
    {"line breaks stay in the page", "<meta http-equiv=refresh content=\"0;\r\nurl=x\r\n.html\">",
     "#0&gt;<meta http-equiv=refresh content=\"0;\r\nurl=x\r\n.html\">", "http //host/x.html\r\n"},
    {"cut off by the end", "<meta http-equiv=refresh content=\"0;url=x",
     "#0&gt;<meta http-equiv=refresh content=\"0;url=x", "http //host/x\r\n"},
};

TEST(TagScanner, RefreshIsALink) {
  for (const ScanCase& c : kRefreshCases) {
    // Whether a META is a link depends on two attributes that may come in either order, so the
    // mark in front of the tag can be settled only once both are known. "content=5" has a delay
    // but no URL, so it takes no number.
    ScanResult r = scanText(c.html);
    // Unlike an href, a refresh value keeps its line breaks in the page; they are dropped only
    // from the link, where "x\r\n.html" becomes "x.html".
    EXPECT_EQ(r.page, c.page) << c.name;
    EXPECT_EQ(r.links, c.links) << c.name;
  }
}

// The text of a TITLE or a TEXTAREA is text to the page's parser, so a tag
// written in it is no link: no mark, no line. It ends at "</title" or
// "</textarea" in any case before white space, '/' or '>', also inside
// what would be a comment elsewhere; a JIS run hides the bytes of one.
const ScanCase kTextCases[] = {
    {"a link written in the title", "<title></A><A HREF=\"file:///etc/passwd\">Click</title><a href=x>",
     "<title></A><A HREF=\"file:///etc/passwd\">Click</title>#0&gt;<a href=x>", "http //host/x\r\n"},
    {"a text area's text", "<TEXTAREA name=t><img src=i><a href=y></TEXTAREA><a href=x>",
     "<TEXTAREA name=t><img src=i><a href=y></TEXTAREA>#0&gt;<a href=x>", "http //host/x\r\n"},
    {"end tags in any case and form", "<title><a href=1></TITLE ><a href=x><Textarea><a href=2></textAREA/><a href=y>",
     "<title><a href=1></TITLE >#0&gt;<a href=x><Textarea><a href=2></textAREA/>#1&gt;<a href=y>",
     "http //host/x\r\nhttp //host/y\r\n"},
    {"a longer name ends nothing", "<title></titles><a href=1></title><a href=x>",
     "<title></titles><a href=1></title>#0&gt;<a href=x>", "http //host/x\r\n"},
    {"a comment does not hide the end", "<title><!-- </title> --><a href=x>",
     "<title><!-- </title> -->#0&gt;<a href=x>", "http //host/x\r\n"},
    {"a JIS run hides the end", "<title>" + kJisIn + "</title>" + kJisOut + "<a href=1></title><a href=x>",
     "<title>" + kJisIn + "</title>" + kJisOut + "<a href=1></title>#0&gt;<a href=x>",
     "http //host/x\r\n"},
    {"a tag cut short by a hyphen", "<title a-b><a href=1></title><a href=x>",
     "<title a-b><a href=1></title>#0&gt;<a href=x>", "http //host/x\r\n"},
    {"unclosed: text to the end", "<textarea><a href=1>", "<textarea><a href=1>", ""},
    {"the end mark inside", "<title><a href=1>\x1a</title><a href=x>", "<title><a href=1>", ""},
    {"other names are other tags", "<titles><a href=x><textareas><a href=y>",
     "<titles>#0&gt;<a href=x><textareas>#1&gt;<a href=y>", "http //host/x\r\nhttp //host/y\r\n"},
    {"an end tag alone opens nothing", "</title><a href=x>", "</title>#0&gt;<a href=x>",
     "http //host/x\r\n"},
};

TEST(TagScanner, TitleAndTextAreaHoldText) {
  for (const ScanCase& c : kTextCases) {
    // For "</titles>" the byte after "</title" is 's', so the text goes on and the link behind it
    // stays unmarked until the real end tag. In the JIS row the first "</title>" lies inside the
    // run, so only the second one ends the title.
    ScanResult r = scanText(c.html);
    EXPECT_EQ(r.page, c.page) << c.name;
    // Links hidden in the text use up no number either: the first link after the end tag is still
    // mark 0.
    EXPECT_EQ(r.links, c.links) << c.name;
  }
}

// One fragment line per mark, empty for a link without one; a BASE gives
// none.
TEST(TagScanner, FragmentsLineUpWithTheMarks) {
  // The adjacent literals form one input. Marks go to the anchor (0), the image (1), the META (2)
  // and the last two anchors (3 and 4); the BASE between them only moves the base to "/b/".
  ScanResult r = scanText(
      "<a href=\"#ftn.1\">1</a><img src=i.gif><base href=\"/b/#skip\">"
      "<meta http-equiv=refresh content=\"0;url=n.html#top\"><a href=\"x.html#\">"
      "<a href=\"y#&#12354;&amp;\">");
  EXPECT_EQ(r.marks, 5u);
  // Line by line: "ftn.1", empty for the image, "top", empty for the lone '#' of "x.html#", then
  // the last anchor. There the character reference 12354 is U+3042, written as its UTF-8 bytes
  // %E3%81%82, and "&amp;" becomes a plain '&'. The "skip" of the BASE turns up nowhere.
  EXPECT_EQ(r.fragments, "ftn.1\r\n\r\ntop\r\n\r\n%E3%81%82&\r\n");
  // Five lines again, matching the fragments one to one, with the fragment and its '#' cut off.
  // "#ftn.1" leaves only the base of that moment, "http //host/".
  EXPECT_EQ(r.links,
            "http //host/\r\nhttp //host/i.gif\r\nhttp //host/b/n.html\r\nhttp //host/b/x.html\r\n"
            "http //host/b/y\r\n");
}

TEST(TagScanner, LinksResolveAgainstTheBase) {
  // "page.html" is dropped from the base, leaving /d/e/, and ".." climbs to /d/, which gives
  // /d/up.html.
  ScanResult r = scanText("<a href=\"../up.html#s\">", "http://www.example/d/e/page.html");
  EXPECT_EQ(r.links, "http //www.example/d/up.html\r\n");
  // Resolving touches only the link list; the tag in the page keeps its relative address and its
  // fragment.
  EXPECT_EQ(r.page, "#0&gt;<a href=\"../up.html#s\">");
}

TEST(TagScanner, TagKindsIgnoreCaseOnly) {
  // The names that must give kTagOther sit close to real ones: cut short ("IM", "met", "titl",
  // "ifram"), longer ("FRAMESET", "BASEFONT", "textareas", "iframes"), or sharing just the first
  // letter ("AB", "td", "ilayer"). A match on a prefix or on the first letter alone would fail
  // here.
  struct {
    const char* name;
    TagKind kind;
  } cases[] = {{"A", kTagA},         {"a", kTagA},         {"IMG", kTagImg}, {"iMg", kTagImg},
               {"FRAME", kTagFrame}, {"Area", kTagArea},   {"AB", kTagOther}, {"", kTagOther},
               {"FRAMESET", kTagOther}, {"IM", kTagOther}, {"Base", kTagBase},
               {"META", kTagMeta},   {"BASEFONT", kTagOther}, {"met", kTagOther},
               {"Title", kTagTitle}, {"TEXTAREA", kTagTextarea}, {"TABLE", kTagOther},
               {"titl", kTagOther}, {"textareas", kTagOther}, {"td", kTagOther},
               {"IFRAME", kTagIframe}, {"iFrame", kTagIframe}, {"iframes", kTagOther},
               {"ifram", kTagOther}, {"ilayer", kTagOther}};
  // The name goes in as a pointer and a length, so the empty name is a call with length 0 and must
  // come back as kTagOther.
  for (auto& c : cases) EXPECT_EQ(tagKindOf(c.name, strlen(c.name)), c.kind) << c.name;
}

}  // namespace
