// Link resolution: a link's URL whole, the parts of a base, and the
// parent path that never climbs above the root.
#include "common/link_resolution.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using std::string;

const char kPage[] = "http://host/dir/sub/page.html";

// A BASE's own URL: resolved like a link, with its colon back.
TEST(LinkResolution, ResolvedLinkIsAUrl) {
  struct {
    const char* base;
    string value;
    const char* url;
  } cases[] = {
      {kPage, "http://b.example/d/", "http://b.example/d/"},
      {kPage, " ../other/&amp;x#frag ", "http://host/dir/other/&x"},
      {kPage, "", "http://host/dir/sub/page.html"},
      {nullptr, "/docs/", "http://host/docs/"},
  };
  for (auto& c : cases) {
    BaseUrl base;
    initBaseUrl(&base);
    if (c.base) setBaseUrl(&base, c.base);
    char* url = resolveLink(&base, c.value.data(), c.value.size());
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, c.url) << c.value;
    free(url);
  }
}

TEST(LinkResolution, BaseParts) {
  struct {
    const char* url;
    const char* shown;  // what the progress line shows
    const char* scheme;
    const char* authority;
    const char* directory;
    const char* path;
    const char* query;
  } cases[] = {
      {"http://host/dir/sub/page.html", "http://host/dir/sub/", "http", "host", "/dir/sub/",
       "/dir/sub/page.html", ""},
      {"http://host", "http://host", "http", "host", "/", "/", ""},
      {"http://host?x=1", "http://host?x=1", "http", "host", "/", "/", "?x=1"},
      {"http://h?p=/a/b#f", "http://h?p=/a/", "http", "h", "/", "/", "?p=/a/b"},
      {"//h.example/a/b", "//h.example/a/", "http", "h.example", "/a/", "/a/b", ""},
      {"dir/page.html", "dir/", "http", "", "dir/", "dir/page.html", ""},
      {"ngres:///tmp/w/x.htm", "ngres:///tmp/w/", "ngres", "", "/tmp/w/", "/tmp/w/x.htm", ""},
      // The progress line cuts at the last slash of all; the directory
      // stops before the query.
      {"http://h.example/a.cgi?p=/q/r#s/t", "http://h.example/a.cgi?p=/q/r#s/", "http",
       "h.example", "/", "/a.cgi", "?p=/q/r"},
  };
  for (auto& c : cases) {
    BaseUrl base;
    initBaseUrl(&base);
    setBaseUrl(&base, c.url);
    EXPECT_STREQ(base.text, c.url);
    EXPECT_EQ(string(base.text, base.shownLength), c.shown) << c.url;
    EXPECT_EQ(string(base.scheme, base.schemeLength), c.scheme) << c.url;
    EXPECT_EQ(string(base.authority, base.authorityLength), c.authority) << c.url;
    EXPECT_EQ(string(base.directory, base.directoryLength), c.directory) << c.url;
    EXPECT_EQ(string(base.path, base.pathLength), c.path) << c.url;
    EXPECT_EQ(string(base.query, base.queryLength), c.query) << c.url;
  }
}

TEST(LinkResolution, ParentPathNeverClimbsAboveTheRoot) {
  const char dir[] = "/a/b/c/";
  const size_t expected[] = {7, 5, 3, 1, 1, 1};
  for (int levels = 0; levels < 6; ++levels)
    EXPECT_EQ(parentPathLength(dir, 7, levels), expected[levels]) << levels;
  EXPECT_EQ(parentPathLength("/", 1, 2), 1u);
  EXPECT_EQ(parentPathLength("d/", 2, 1), 2u);
}

}  // namespace
