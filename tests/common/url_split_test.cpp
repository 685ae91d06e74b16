/*
 * Checks splitUrl against a table of URLs whose expected parts are written as offsets and lengths.
 * The main test copies a URL into a writable buffer, splits it and turns the returned pointers
 * back into offsets, so a part pointing at the wrong place fails even if its text looks right. A
 * second test uses parts tens of thousands of bytes long.
 */
#include "common/url_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected parts as offsets into the URL; -1 is an absent part.
struct Part {
  int offset;
  int length;
};
constexpr Part kNone{-1, 0};

struct SplitCase {
  const char* url;
  Part scheme, authority, path, fragment, fileName;
};

// A null pointer becomes offset -1 but keeps the reported length, so an absent part matches kNone
// only if its length is 0 too. An empty part that is present has a real offset, as the path {0, 0}
// of "#name".
Part partOf(const char* base, const char* p, int length) {
  return p ? Part{int(p - base), length} : Part{-1, length};
}

void expectPart(const char* what, Part want, Part got) {
  EXPECT_EQ(want.offset, got.offset) << what;
  EXPECT_EQ(want.length, got.length) << what;
}

// The path runs on through the query, while the file name stops before it: in
// "/dir/page.html?x=1/2#top" the path is 14 + 6 = 20 bytes, and the slash in the query does not
// start a new file name.
const SplitCase kCases[] = {
    // url                           scheme   authority path       fragment  fileName
    {"http://host:8080/path/name", {0, 4}, {7, 9}, {16, 10}, kNone, {22, 4}},
    {"file:///d:/path/name", {0, 4}, {7, 0}, {7, 13}, kNone, {16, 4}},
    {"//host/a/b", kNone, {2, 4}, {6, 4}, kNone, {9, 1}},
    {"a/b:c", kNone, kNone, {0, 5}, kNone, {2, 3}},
    {"/dir/page.html?x=1/2#top", kNone, kNone, {0, 20}, {21, 3}, {5, 9}},
    {"#name", kNone, kNone, {0, 0}, {1, 4}, {0, 0}},
    {"plain", kNone, kNone, {0, 5}, kNone, {0, 5}},
    {"page#a?b/c", kNone, kNone, {0, 4}, {5, 5}, {0, 4}},
    {"c:\\doc\\a.htm", {0, 1}, kNone, {2, 10}, kNone, {2, 10}},
    {"http://host", {0, 4}, {7, 4}, {11, 0}, kNone, {11, 0}},
    {"http://host#f", {0, 4}, {7, 4}, {11, 0}, {12, 1}, {11, 0}},
    {"mailto:u@h", {0, 6}, kNone, {7, 3}, kNone, {7, 3}},
    {"", kNone, kNone, {0, 0}, kNone, {0, 0}},
    {"x#", kNone, kNone, {0, 1}, {2, 0}, {0, 1}},
    {"?q=a/b", kNone, kNone, {0, 6}, kNone, {0, 0}},
    {"http://h/a/?x", {0, 4}, {7, 1}, {8, 5}, kNone, {11, 0}},
    {"ftp://u:p@h/%7Ex/../A.TXT", {0, 3}, {6, 5}, {11, 14}, kNone, {20, 5}},
    {"a#b#c", kNone, kNone, {0, 1}, {2, 3}, {0, 1}},
    {"/:/x", kNone, kNone, {0, 4}, kNone, {3, 1}},
};

TEST(SplitUrl, PartsLieWhereTheRulesSay) {
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.url);
    std::string buffer = c.url;
    char* url = buffer.data();
    UrlParts parts;
    EXPECT_EQ(&parts, splitUrl(url, &parts));
    expectPart("scheme", c.scheme, partOf(url, parts.scheme, parts.schemeLength));
    expectPart("authority", c.authority, partOf(url, parts.authority, parts.authorityLength));
    expectPart("path", c.path, partOf(url, parts.path, parts.pathLength));
    expectPart("fragment", c.fragment, partOf(url, parts.fragment, parts.fragmentLength));
    expectPart("fileName", c.fileName, partOf(url, parts.fileName, parts.fileNameLength));
    // The split must leave the buffer as it was, with no terminators written between the parts.
    EXPECT_EQ(c.url, buffer);
  }
}

// Links from the web can hold a whole data: URL; lengths must not wrap.
TEST(SplitUrl, LongUrlKeepsExactLengths) {
  // 70000 is past the unsigned 16-bit limit of 65535 and 40000 past the signed one of 32767. The
  // path adds the slash and "?q" to the x run, hence 70000 + 3.
  std::string url = "http://h/" + std::string(70000, 'x') + "?q#" + std::string(40000, 'f');
  UrlParts parts;
  splitUrl(url.data(), &parts);
  EXPECT_EQ(70000 + 3, parts.pathLength);
  EXPECT_EQ(70000, parts.fileNameLength);
  EXPECT_EQ(40000, parts.fragmentLength);
}

}  // namespace
