// Link list lines: relative resolution against the base, and the base
// itself.
#include "tagsift/link_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string;

string lineFor(const char* base, const string& value) {
  string baseCopy = base ? base : "";
  BaseUrl parts;
  initBaseUrl(&parts);
  if (base) setBaseUrl(&parts, baseCopy.data());
  OutputBuffer out;
  outputOpen(&out, -1, 0);
  // The value is not terminated: it is a stretch of the page.
  string stretch = value + "TRAILING";
  writeLinkLine(&parts, &out, stretch.data(), value.size());
  string line(out.data ? out.data : "", out.used);
  outputRelease(&out);
  return line;
}

struct LinkCase {
  const char* base;  // null: the built-in base
  string value;
  string line;
};

const char kPage[] = "http://host/dir/sub/page.html";
const string k60(60, 'a');
const string k70(70, 'b');

const LinkCase kLinkCases[] = {
    {kPage, "x.html", "http //host/dir/sub/x.html\r\n"},
    {kPage, "./x.html", "http //host/dir/sub/x.html\r\n"},
    {kPage, "../x.html", "http //host/dir/x.html\r\n"},
    {kPage, "../../../x.html", "http //host/x.html\r\n"},
    {kPage, "./.././../x.html", "http //host/x.html\r\n"},
    {kPage, "/top.html", "http //host/top.html\r\n"},
    {kPage, "//other.example/a/b", "http //other.example/a/b\r\n"},
    {kPage, "ftp://ftp.example/pub/f.gz", "ftp //ftp.example/pub/f.gz\r\n"},
    {kPage, "mailto:me@example.org", "mailto me@example.org\r\n"},
    {kPage, "http://h.example/p#frag", "http //h.example/p\r\n"},
    {kPage, "x.html#part", "http //host/dir/sub/x.html\r\n"},
    {kPage, "x.html#", "http //host/dir/sub/x.html\r\n"},
    {kPage, "#part", "http //host/dir/sub/\r\n"},
    {kPage, "", "http //host/dir/sub/\r\n"},
    {kPage, "?q=1", "http //host/dir/sub/?q=1\r\n"},
    // Nothing inside the value is normalised.
    {kPage, "a/./b/../c", "http //host/dir/sub/a/./b/../c\r\n"},
    {kPage, "..", "http //host/dir/sub/..\r\n"},
    {kPage, "Up%20Case.HTML", "http //host/dir/sub/Up%20Case.HTML\r\n"},
    // Two slashes with no name are no authority.
    {kPage, "//", "http //host/dir/sub///\r\n"},
    // Only the first 63 bytes are examined: a fragment that begins there
    // is cut by the length seen there, one beyond is kept.
    {kPage, k60 + "#frag-beyond-63-bytes", "http //host/dir/sub/" + k60 + "#frag-beyond-63-by\r\n"},
    {kPage, k70 + "#f", "http //host/dir/sub/" + k70 + "#f\r\n"},
    {kPage, "../" + k70, "http //host/dir/" + k70 + "\r\n"},
    {nullptr, "x.html", "http //host/x.html\r\n"},
    {nullptr, "../../x.html", "http //host/x.html\r\n"},
    {nullptr, "/a/b", "http //host/a/b\r\n"},
    {"https://h.example:8080/a/b/c/", "../../x", "https //h.example:8080/a/x\r\n"},
    {"file:///home/u/a.htm", "b.htm", "file ///home/u/b.htm\r\n"},
    {"http://h.example", "x", "http //h.example/x\r\n"},
    // A base path without a slash keeps the built-in directory.
    {"mailto:someone", "x", "mailto ///x\r\n"},
    // The base directory runs to the last slash of the whole base.
    {"http://h.example/a.cgi?p=/q/r", "x", "http //h.example/a.cgi?p=/q/x\r\n"},
};

TEST(LinkList, ResolvesAgainstTheBase) {
  for (const LinkCase& c : kLinkCases)
    EXPECT_EQ(lineFor(c.base, c.value), c.line) << (c.base ? c.base : "(none)") << " + " << c.value;
}

TEST(LinkList, BaseIsCutAfterTheLastSlash) {
  struct {
    const char* url;
    const char* text;
    const char* scheme;
    const char* authority;
    const char* directory;
  } cases[] = {
      {"http://host/dir/sub/page.html", "http://host/dir/sub/", "http", "host", "/dir/sub/"},
      {"http://host", "http://host", "http", "host", "/"},
      {"http://host?x=1", "http://host?x=1", "http", "host?x=1", "/"},
      {"//h.example/a/b", "//h.example/a/", "http", "h.example", "/a/"},
      {"dir/page.html", "dir/", "http", "", "dir/"},
      {"ngres:///tmp/w/x.htm", "ngres:///tmp/w/", "ngres", "", "/tmp/w/"},
  };
  for (auto& c : cases) {
    string url = c.url;
    BaseUrl base;
    initBaseUrl(&base);
    setBaseUrl(&base, url.data());
    EXPECT_STREQ(base.text, c.text) << c.url;
    EXPECT_EQ(string(base.scheme, base.schemeLength), c.scheme) << c.url;
    EXPECT_EQ(string(base.authority, base.authorityLength), c.authority) << c.url;
    EXPECT_EQ(string(base.directory, base.directoryLength), c.directory) << c.url;
  }
}

TEST(LinkList, ParentPathNeverClimbsAboveTheRoot) {
  const char dir[] = "/a/b/c/";
  const size_t expected[] = {7, 5, 3, 1, 1, 1};
  for (int levels = 0; levels < 6; ++levels)
    EXPECT_EQ(parentPathLength(dir, 7, levels), expected[levels]) << levels;
  EXPECT_EQ(parentPathLength("/", 1, 2), 1u);
  EXPECT_EQ(parentPathLength("d/", 2, 1), 2u);
}

}  // namespace
