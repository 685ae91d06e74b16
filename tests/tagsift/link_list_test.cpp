// Link list lines: relative resolution against the base, as the lines
// show it.
#include "tagsift/link_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using std::string;

// The two lines one link gives: its link list line and its fragment line.
struct Lines {
  string line;
  string fragment;
};

// The value is not terminated: it is a stretch of the page.
Lines linesFor(const char* base, const string& value, bool refresh = false) {
  BaseUrl parts;
  initBaseUrl(&parts);
  if (base) setBaseUrl(&parts, base);
  OutputBuffer links, fragments;
  outputOpen(&links, -1, 0);
  outputOpen(&fragments, -1, 0);
  string stretch = value + "TRAILING";
  LinkOutputs out{&links, &fragments};
  if (refresh)
    writeRefreshLine(&parts, out, stretch.data(), value.size());
  else
    writeLinkLine(&parts, out, stretch.data(), value.size());
  Lines r{string(links.data ? links.data : "", links.used),
          string(fragments.data ? fragments.data : "", fragments.used)};
  outputRelease(&links);
  outputRelease(&fragments);
  return r;
}

struct LinkCase {
  const char* base;  // null: the built-in base
  string value;
  string line;      // without its "\r\n"
  string fragment;  // likewise
};

const char kPage[] = "http://host/dir/sub/page.html";
const char kQueryBase[] = "http://h/dir/page.php?path=/a/b";
const string k60(60, 'a');
const string k70(70, 'b');
const string kLong(5000, 'c');

const LinkCase kLinkCases[] = {
    {kPage, "x.html", "http //host/dir/sub/x.html", ""},
    {kPage, "./x.html", "http //host/dir/sub/x.html", ""},
    {kPage, "../x.html", "http //host/dir/x.html", ""},
    {kPage, "../../../x.html", "http //host/x.html", ""},
    {kPage, "./.././../x.html", "http //host/x.html", ""},
    {kPage, "/top.html", "http //host/top.html", ""},
    {kPage, "//other.example/a/b", "http //other.example/a/b", ""},
    {kPage, "ftp://ftp.example/pub/f.gz", "ftp //ftp.example/pub/f.gz", ""},
    {kPage, "mailto:me@example.org", "mailto me@example.org", ""},
    {kPage, "http://h.example/p#frag", "http //h.example/p", "frag"},
    {kPage, "x.html#part", "http //host/dir/sub/x.html", "part"},
    {kPage, "x.html#", "http //host/dir/sub/x.html", ""},
    {kPage, "x.html#a#b", "http //host/dir/sub/x.html", "a#b"},
    // Nothing inside the value is normalised.
    {kPage, "a/./b/../c", "http //host/dir/sub/a/./b/../c", ""},
    {kPage, "..", "http //host/dir/sub/..", ""},
    {kPage, "Up%20Case.HTML", "http //host/dir/sub/Up%20Case.HTML", ""},
    // Two slashes with no name are no authority.
    {kPage, "//", "http //host/dir/sub///", ""},
    {kPage, "///x", "http //host///x", ""},
    {kPage, "../" + k70, "http //host/dir/" + k70, ""},
    {nullptr, "x.html", "http //host/x.html", ""},
    {nullptr, "../../x.html", "http //host/x.html", ""},
    {nullptr, "/a/b", "http //host/a/b", ""},
    {"https://h.example:8080/a/b/c/", "../../x", "https //h.example:8080/a/x", ""},
    {"file:///home/u/a.htm", "b.htm", "file ///home/u/b.htm", ""},
    {"http://h.example", "x", "http //h.example/x", ""},
    // A base path without a slash keeps the built-in directory.
    {"mailto:someone", "x", "mailto ///x", ""},

    // The page itself: a fragment alone, or nothing, keeps the base's query.
    {kPage, "#part", "http //host/dir/sub/page.html", "part"},
    {kPage, "#", "http //host/dir/sub/page.html", ""},
    {kPage, "", "http //host/dir/sub/page.html", ""},
    {kQueryBase, "#ftn.1", "http //h/dir/page.php?path=/a/b", "ftn.1"},
    {"http://h/d/p.html#old", "#new", "http //h/d/p.html", "new"},
    {"http://h.example", "#a", "http //h.example/", "a"},
    {nullptr, "#a", "http //host/", "a"},
    // A query alone replaces the base's query on the same path.
    {kPage, "?q=1", "http //host/dir/sub/page.html?q=1", ""},
    {kQueryBase, "?page=2#r", "http //h/dir/page.php?page=2", "r"},
    {nullptr, "?q", "http //host/?q", ""},
    // Slashes in the base's query or fragment are not its directory's.
    {kQueryBase, "x.html", "http //h/dir/x.html", ""},
    {kQueryBase, "../x.html", "http //h/x.html", ""},
    {"http://h/d/p.html#s/t", "x", "http //h/d/x", ""},
    {"http://host?x=/1/2", "y", "http //host/y", ""},
    {"http://host?x=1", "#a", "http //host/?x=1", "a"},
    // A scheme is letters, digits, "+", "-" and "." before a colon, so a
    // colon in a query or after other bytes is no scheme.
    {kPage, "find?u=http://x.example/", "http //host/dir/sub/find?u=http://x.example/", ""},
    {kPage, "a.b+c-d:rest", "a.b+c-d rest", ""},
    {kPage, "1x:y", "http //host/dir/sub/1x:y", ""},
    {kPage, "?x=a:b", "http //host/dir/sub/page.html?x=a:b", ""},

    // The whole fragment goes, however long the link.
    {kPage, k60 + "#frag-beyond-63-bytes", "http //host/dir/sub/" + k60, "frag-beyond-63-bytes"},
    {kPage, k70 + "#f", "http //host/dir/sub/" + k70, "f"},
    {kPage, kLong + "#" + kLong, "http //host/dir/sub/" + kLong, kLong},

    // Character references, as in any attribute value.
    {kPage, "?q=tabiro&amp;page=2", "http //host/dir/sub/page.html?q=tabiro&page=2", ""},
    {kPage, "issue?&#64;action=edit", "http //host/dir/sub/issue?@action=edit", ""},
    {kPage, "&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;&#0068;", "http //host/dir/sub/<>\"'ABCD", ""},
    {kPage, "&#12354;.html", "http //host/dir/sub/%E3%81%82.html", ""},
    {kPage, "&#xe9;&#x7FF;&#x3042;&#128512;&#x10FFFF;",
     "http //host/dir/sub/%C3%A9%DF%BF%E3%81%82%F0%9F%98%80%F4%8F%BF%BF", ""},
    {kPage, "&#35;s&amp;t", "http //host/dir/sub/page.html", "s&t"},
    {kPage, "x#&#12354;", "http //host/dir/sub/x", "%E3%81%82"},
    // Decoded once: what a reference gives is not read again, so its "#"
    // starts the fragment.
    {kPage, "&amp;amp;&amp;#65;", "http //host/dir/sub/&amp;&", "65;"},
    // Anything else stays as written.
    {kPage, "&copy;&amp&AMP;&", "http //host/dir/sub/&copy;&amp&AMP;&", ""},
    {kPage, "x#&#;&#x;&#12a;&#x110000;&#xD800;&#99999999999;&#65",
     "http //host/dir/sub/x", "&#;&#x;&#12a;&#x110000;&#xD800;&#99999999999;&#65"},
    // Raw Shift_JIS bytes are the page's own: left alone.
    {kPage, "\x93\xfa\x96\x7b.html", "http //host/dir/sub/\x93\xfa\x96\x7b.html", ""},
    {kPage, "\x93\xfa\x96\x7b&amp;\x1b.html", "http //host/dir/sub/\x93\xfa\x96\x7b&%1B.html", ""},

    // White space: trimmed at the ends, tab, CR and LF dropped inside.
    {kPage, " spaced.html ", "http //host/dir/sub/spaced.html", ""},
    {kPage, "\t\r\n http://h.example/x \r\n", "http //h.example/x", ""},
    {kPage, "a\tb\r\nc\n.html", "http //host/dir/sub/abc.html", ""},
    {kPage, "a b.html", "http //host/dir/sub/a b.html", ""},
    {kPage, "x.html#top ", "http //host/dir/sub/x.html", "top"},
    {kPage, "  \t  ", "http //host/dir/sub/page.html", ""},
    {kPage, "&#32;x&#9;y&#10;z&#x20;", "http //host/dir/sub/xyz", ""},
    {kPage, "\n../x.html", "http //host/dir/x.html", ""},

    // Control bytes are shown for what they are, never passed on.
    {kPage, "http://127.0.0.1/ok\x1b[18Dbank.example/login\x1b[K",
     "http //127.0.0.1/ok%1B[18Dbank.example/login%1B[K", ""},
    {kPage, string("a\x7f\x01\x1f\x0c", 5) + string(1, '\0') + "b",
     "http //host/dir/sub/a%7F%01%1F%0C%00b", ""},
    {kPage, "&#27;x&#127;&#0;", "http //host/dir/sub/%1Bx%7F%00", ""},
    {kPage, "x#a\x1b[2J", "http //host/dir/sub/x", "a%1B[2J"},
};

TEST(LinkList, ResolvesAgainstTheBase) {
  for (const LinkCase& c : kLinkCases) {
    Lines r = linesFor(c.base, c.value);
    string shown = string(c.base ? c.base : "(none)") + " + " + c.value.substr(0, 80);
    EXPECT_EQ(r.line, c.line + "\r\n") << shown;
    EXPECT_EQ(r.fragment, c.fragment + "\r\n") << shown;
  }
}

// A long value that needs decoding goes out in pieces, none lost.
TEST(LinkList, LongDecodedLinkIsWrittenWhole) {
  string part(1000, 'p');
  string value = "&amp;" + part + "&#x3042;" + part + "#" + part + "&lt;";
  Lines r = linesFor(kPage, value);
  EXPECT_EQ(r.line, "http //host/dir/sub/&" + part + "%E3%81%82" + part + "\r\n");
  EXPECT_EQ(r.fragment, part + "<\r\n");
}

// Without a fragment list the link list is all there is.
TEST(LinkList, FragmentsAreKeptOnlyWhenAsked) {
  BaseUrl base;
  initBaseUrl(&base);
  OutputBuffer links;
  outputOpen(&links, -1, 0);
  string value = "x.html#s";
  writeLinkLine(&base, LinkOutputs{&links, nullptr}, value.data(), value.size());
  EXPECT_EQ(string(links.data, links.used), "http //host/x.html\r\n");
  outputRelease(&links);
}

struct RefreshCase {
  string content;
  string line;  // empty: no line at all
  string fragment;
};

const RefreshCase kRefreshCases[] = {
    {"0; url=next.html", "http //host/dir/sub/next.html", ""},
    {"0;URL=/top.html", "http //host/top.html", ""},
    {"  5 ,  Url = 'a b.html' and more", "http //host/dir/sub/a b.html", ""},
    {"3; url=\"x.html\"trailing", "http //host/dir/sub/x.html", ""},
    {"0;url=&quot;q.html&quot;", "http //host/dir/sub/q.html", ""},
    {"0;\r\nurl=\r\nnext.html", "http //host/dir/sub/next.html", ""},
    {"1; http://h.example/x", "http //h.example/x", ""},
    {"1 'quoted.html'", "http //host/dir/sub/quoted.html", ""},
    {"2;urx.html", "http //host/dir/sub/urx.html", ""},
    {"2; url 'x'", "http //host/dir/sub/url 'x'", ""},
    {".5; url=x", "http //host/dir/sub/x", ""},
    {"1.5.2; url=x", "http //host/dir/sub/x", ""},
    {"0; url=a.html#s", "http //host/dir/sub/a.html", "s"},
    {"0; url=#top", "http //host/dir/sub/page.html", "top"},
    {"0; url=http://127.0.0.1/\x1b[K", "http //127.0.0.1/%1B[K", ""},
    // No refresh, or one that names no URL (the page itself): no line.
    {"5", "", ""},
    {"5;", "", ""},
    {"5 ; ", "", ""},
    {"0; url=", "", ""},
    {"0; url=''", "", ""},
    {"x; url=y", "", ""},
    {"5x; url=y", "", ""},
    {"", "", ""},
};

TEST(LinkList, RefreshUrl) {
  for (const RefreshCase& c : kRefreshCases) {
    Lines r = linesFor(kPage, c.content, true);
    EXPECT_EQ(r.line, c.line.empty() ? "" : c.line + "\r\n") << c.content;
    EXPECT_EQ(r.fragment, c.line.empty() ? "" : c.fragment + "\r\n") << c.content;
  }
}

}  // namespace
