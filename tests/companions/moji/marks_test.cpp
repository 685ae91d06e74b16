// Marks must survive everything the parser does to the text around them:
// each one shows once, in page order.
#include "companions/moji/marks.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <random>

#include "companions/moji/charset.h"
#include "companions/moji/nesting.h"
#include "platform/limits.h"

#include "companions/moji/moji_check_helper.h"

namespace {

// UTF-8 text in another set.
std::string inSet(std::string utf8, const std::string& set) {
  iconv_t cd = iconv_open(set.c_str(), "UTF-8");
  std::string out(utf8.size() * 4, '\0');
  char* in = utf8.data();
  char* op = out.data();
  size_t left = utf8.size(), room = out.size();
  iconv(cd, &in, &left, &op, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

// What placeMarks finds, written as "L3" / "I4" per mark.
std::string found(const std::string& page) {
  std::string out, rewritten;
  std::vector<MarkAt> marks;
  placeMarks(page, &rewritten, &marks);
  for (const MarkAt& m : marks) {
    if (!out.empty()) out += " ";
    out += m.kind == MarkKind::Link ? 'L' : 'I';
    out += std::to_string(m.number);
    EXPECT_EQ(rewritten[m.tagOffset], '<') << page;
  }
  return out;
}

struct FindCase {
  const char* page;
  const char* marks;
};

const FindCase kFind[] = {
    {"#0&gt;<a href=x>y</a>", "L0"},
    {"[3]<img src=x>", "I3"},
    {"#1&gt;<FRAME src=x>#2&gt;<Area href=y>", "L1 L2"},
    {"#5&gt;< a href=x>", "L5"},               // the extractor skips blanks after <
    {"[3]<a href=x>", ""},                      // an image mark before a link is text
    {"#3&gt;<img src=x>", ""},                  // and a link mark before an image
    {"#3&gt;<abbr>", ""},                       // another tag that starts with a
    {"#3&gt; <a href=x>", ""},                  // not directly in front
    {"#&gt;<a href=x>", ""},                    // no number
    // Numbers up to the largest the user types; more digits are page text.
    {"#65535&gt;<a href=x>", "L65535"},
    {"#65536&gt;<a href=x>", "L65536"},
    {"[65536]<img src=x>", "I65536"},
    {"#999999999&gt;<a href=x>", "L999999999"},
    {"[999999999]<img src=x>", "I999999999"},
    {"#1000000000&gt;<a href=x>", ""},
    {"[1000000000]<img src=x>", ""},
    {"#4294967296&gt;<a href=x>", ""},          // would wrap to 0 in 32 bits
    {"#000065536&gt;<a href=x>", "L65536"},     // leading zeros within the nine digits
    {"#0999999999&gt;<a href=x>", ""},          // and past them
    {"[1][2]<img src=x>", "I2"},                // the page's own [1] stays text
    {"#1&gt;#2&gt;<a href=x>", "L2"},
    {"#7&gt;<a-b href=x>", "L7"},               // the tag name ends at the hyphen
};

TEST(Marks, PlaceMarksFindsExactlyTheExtractorsMarks) {
  for (const FindCase& c : kFind) EXPECT_EQ(found(c.page), c.marks) << c.page;
}

// placeMarks bounds the nesting in the same scan; it must give what
// bounding first and marking after gives, also where a dropped tag stood
// between a mark and its tag, or inside a mark's text.
std::string boundThenMarked(std::string page, size_t depth, std::vector<MarkAt>* marks) {
  boundNesting(&page, depth);
  std::string out;
  placeMarks(page, &out, marks, SIZE_MAX);
  return out;
}

void expectOneScanEqualsTwo(const std::string& page, size_t depth) {
  std::vector<MarkAt> one, two;
  std::string out;
  placeMarks(page, &out, &one, depth);
  ASSERT_EQ(out, boundThenMarked(page, depth, &two)) << page;
  ASSERT_EQ(one.size(), two.size()) << page;
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].number, two[i].number) << page;
    EXPECT_EQ(one[i].tagOffset, two[i].tagOffset) << page;
  }
}

TEST(Marks, OneScanBoundsNestingAsTheBoundAlone) {
  const char* kPages[] = {
      "<div><div>#3&gt;<span><a href=x>y</a></span></div></div>",    // drop between mark and tag
      "<div><div>#3&g<span>t;<a href=x>y</a></span></div></div>",    // drop inside the mark text
      "<div><div>#1&gt;<a href=x>a</a>#2&gt;<b><a href=y>b</a></b>",
      "<div><div><b title=\"#4&gt;<a href=z>\">x</b>#5&gt;<a href=w>",  // a tag in a dropped tag
      "<div><div><script><i>#6&gt;<a href=s></script>[7]<img src=i>",
      "<div><div><!-- <b> -->#8&gt;<a href=c><b>[9]<img src=j></b>",
  };
  for (const char* page : kPages) expectOneScanEqualsTwo(page, 2);
}

// The same on tag soup made of the pieces that matter.
TEST(Marks, OneScanBoundsNestingOnTagSoup) {
  const char* kPieces[] = {"<div>", "</div>", "<b>", "</b>", "#1&gt;", "#", "2&g", "t;", "[3]",
                           "<a href=x>", "<img src=y>", "<!--", "-->", "<script>", "</script>",
                           "<span title='<a href=q>'>", "x", " ", "</span>", "<meta http-equiv=refresh>"};
  std::mt19937 random(17);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  for (int round = 0; round < 2000; ++round) {
    std::string page;
    for (int i = 0; i < 30; ++i) page += kPieces[piece(random)];
    expectOneScanEqualsTwo(page, 1 + round % 4);
  }
}

TEST(Marks, PlaceholdersReadBackAndPageCodesAreCleared) {
  std::string rewritten;
  std::vector<MarkAt> marks;
  placeMarks("a#42&gt;<a href=x>", &rewritten, &marks);
  MarkKind kind;
  uint32_t number = 0;
  EXPECT_GT(readPlaceholder(rewritten.data() + 1, rewritten.size() - 1, &kind, &number), 0u);
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(kind, MarkKind::Link);
  // A page holding the placeholder code points cannot forge a mark: the
  // decode clears them, whatever set the page is in.
  const CharsetChoice kSets[] = {{Charset::Utf8, "UTF-8"}, {Charset::Utf16Le, "UTF-16LE"}};
  for (const CharsetChoice& set : kSets) {
    std::string page = inSet(rewritten, set.name);
    std::string forged;
    ASSERT_EQ(decodeToUtf8(set, page.data(), page.size(), &forged), 0);
    EXPECT_EQ(forged, "a\xEF\xBF\xBD" "42\xEF\xBF\xBD" "<a href=x>") << set.name;
  }
  EXPECT_EQ(toUtf8(renderPage(rewritten)), "a〓42〓\n");
}

struct ShowCase {
  const char* name;
  const char* page;
  const char* text;  // the rendering, UTF-8
};

// Where the parser drops or moves text, and where marks stand in
// unusual places.
const ShowCase kShow[] = {
    {"plain link and image", "<p>#0&gt;<a href=x>Next</a> [1]<img src=i alt=Pic>",
     "#0>Next [1]Pic\n"},
    {"frameset drops the text", "<frameset>#0&gt;<frame src=a.htm name=a>#1&gt;<frame src=b.htm></frameset>",
     "#0>フレーム a (a.htm)\n#1>フレーム b.htm\n"},
    {"link between tr and td goes back into the table",
     "<table border=0><tr><td>A</td>#1&gt;<a href=x>moved</a><td>B</td></tr></table>",
     "A #1>moved B\n"},
    {"text before the first row", "<table border=0>#0&gt;<a href=x>top</a><tr><td>A</td><td>#1&gt;<a href=y>B</a></td></tr></table>",
     "#0>top\nA #1>B\n"},
    {"link in a select shows after it", "<select><option>one<option>#4&gt;<a href=x>two</a></select>",
     "{0}[one ▼]#4>\n"},
    {"nested anchors keep one mark each", "<p>#0&gt;<a href=x>a #1&gt;<a href=y>b</a> c</a>",
     "#0>a #1>b c\n"},
    {"anchor cloned by the parser shows its mark once", "#0&gt;<a href=x>one<p>two</a>",
     "#0>one\n\ntwo\n"},
    {"mark in a script is not shown", "<script>x='#0&gt;<a href=y>'</script><p>#1&gt;<a href=z>z</a>",
     "#1>z\n"},
    {"mark in the title shows in the title line", "<title>#0&gt;<a href=x>T</a></title><p>body",
     "TITLE : #0><a href=x>T</a>\n\nbody\n"},
    {"mark in a textarea stays", "<textarea>#2&gt;<a href=x>y</a></textarea>", "{0}[#2><a href=x>y</a>]\n   [                    ]\n"},
    {"an iframe's mark stands on its line, before its fallback's marks",
     "<p>Text #0&gt;<iframe src=f.htm title=T>see #1&gt;<a href=f.htm>f</a></iframe> more",
     "Text\n#0>フレーム T (f.htm)\nsee #1>f\nmore\n"},
    {"marks in noframes", "<frameset><noframes><p>#0&gt;<a href=x>alt</a></p></noframes></frameset>",
     "#0>alt\n"},
    {"entity glued to the mark", "<p>AT&#0&gt;<a href=x>T</a>", "AT&#0>T\n"},
    {"marks past 16 bits where the parser drops or moves them",
     "<frameset>#65536&gt;<frame src=a.htm name=a>#999999999&gt;<frame src=b.htm></frameset>",
     "#65536>フレーム a (a.htm)\n#999999999>フレーム b.htm\n"},
    {"an iframe's mark past 16 bits on its line", "<p>Text #70000&gt;<iframe src=f.htm title=T></iframe> more",
     "Text\n#70000>フレーム T (f.htm)\nmore\n"},
    {"area marks with their labels", "<map name=m>#0&gt;<area href=a.htm alt=A>#1&gt;<area href=dir/b.htm></map>",
     "#0>A #1>b.htm\n"},
};

TEST(Marks, EveryMarkShowsOnceWhereverTheParserPutsIt) {
  for (const ShowCase& c : kShow) {
    std::string got = renderPage(c.page);
    EXPECT_EQ(toUtf8(got), c.text) << c.name;
    for (const std::string& p : renderingProblems(c.page, got)) ADD_FAILURE() << c.name << ": " << p;
  }
}

// Between "#12>" and Japanese text a line could break; the mark must go
// down with its link text instead.
TEST(Marks, MarkSticksToTheTextAfterIt) {
  std::string words(73, 'x');
  std::string got = toUtf8(renderPage("<p>" + words + " #12&gt;<a href=x>リンク</a>"));
  EXPECT_EQ(got, words + "\n#12>リンク\n");
}

TEST(Marks, LedgerTakesEachNumberOnce) {
  MarkLedger l;
  EXPECT_TRUE(l.take(5));
  EXPECT_FALSE(l.take(5));
  EXPECT_TRUE(l.take(0));
  EXPECT_TRUE(l.take(65535));
  EXPECT_FALSE(l.take(0));
  // A number far past the others is held on its own, without a bit for
  // every number below it, and still taken once.
  EXPECT_TRUE(l.take(kLinkNumberMax));
  EXPECT_FALSE(l.take(kLinkNumberMax));
  EXPECT_TRUE(l.has(kLinkNumberMax));
  EXPECT_LT(l.shown.size(), 1u << 20);
  // One taken far ahead and then reached by the bits of the numbers up to
  // it stays taken.
  MarkLedger ahead;
  EXPECT_TRUE(ahead.take(100000));
  for (uint32_t n = 0; n < 100000; ++n) ASSERT_TRUE(ahead.take(n)) << n;
  EXPECT_GT(ahead.shown.size(), 100000u);
  EXPECT_FALSE(ahead.take(100000));
  EXPECT_FALSE(ahead.has(100001));
}

// The walk looks tags up mostly in page order, but a table's cells are
// walked again and moved content comes back: whatever the order, each
// look-up finds the mark at exactly its offset, or none.
TEST(Marks, TagLookUpFindsTheMarkInAnyOrder) {
  const std::vector<MarkAt> marks = {{7, MarkKind::Link, 10}, {8, MarkKind::Image, 25}, {9, MarkKind::Link, 40}};
  struct Step {
    size_t offset;
    int number;  // -1: no mark there
  };
  const Step walk[] = {{10, 7}, {25, 8}, {40, 9}, {41, -1}, {25, 8}, {25, 8}, {10, 7}, {40, 9},
                       {0, -1}, {24, -1}, {40, 9}, {10, 7}, {9, -1}, {26, -1}, {25, 8}};
  size_t next = 0;
  for (size_t i = 0; i < std::size(walk); ++i) {
    const MarkAt* m = markAtTag(marks, walk[i].offset, &next);
    EXPECT_EQ(m ? int(m->number) : -1, walk[i].number) << "step " << i;
    EXPECT_EQ(m, markAtTag(marks, walk[i].offset)) << "step " << i;
  }
  size_t past = marks.size() + 5;
  EXPECT_EQ(markAtTag(marks, 25, &past)->number, 8u);
  EXPECT_EQ(markAtTag({}, 0, &next), nullptr);
}

}  // namespace
