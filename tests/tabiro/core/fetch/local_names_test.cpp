/*
 * Feeds tables of URLs to localFileName and savedResponsePaths and checks the result code and,
 * where it is 0, the paths written into the caller's buffers. A file URL yields one decoded host
 * path, while an ngres URL is split at its first question mark into a body path and a header path.
 * The buffer sizes are part of what is checked, with names on both sides of the limit.
 */
#include "tabiro/core/fetch/local_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/limits.h"
#include "tabiro/core/page/fixed_pages.h"

namespace {

TEST(LocalNames, FileUrls) {
  std::string longPath = "/" + std::string(4000, 'a');
  // One byte longer than the whole buffer the function fills, while longPath, at 4001 bytes, has
  // to fit it.
  std::string tooLong = "/" + std::string(kHostPathField, 'a');
  std::string path87 = "/" + std::string(86, 'a');
  struct {
    std::string url;
    int result;
    std::string name;
  } cases[] = {
      {"file:///home/u/a.htm", 0, "/home/u/a.htm"},
      {"file://host/home/u/a.htm", 0, "/home/u/a.htm"},
      // The query and the fragment are not part of the file.
      {"file:///home/u/a.htm?x=1#y", 0, "/home/u/a.htm"},
      {"file:///x/a.html#s3", 0, "/x/a.html"},
      {"file:///x/a.html?x=1", 0, "/x/a.html"},
      {"file:///x/page%20space.html", 0, "/x/page space.html"},
      {"file:///x/%E6%97%A5.html", 0, "/x/\xE6\x97\xA5.html"},
      {"file:///x/100%25.html", 0, "/x/100%.html"},
      {"file:///x/a%23b.html#c", 0, "/x/a#b.html"},
      {"file:///x/a%00b", kMessageFileNotFound, ""},
      {"file://" + path87, 0, path87},
      {"file://" + longPath, 0, longPath},
      {"file://" + tooLong, kMessageNameTooLong, ""},
      {"file:a.htm", kMessageFileNotFound, ""},
      {"file:", kMessageFileNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 60));
    char out[kHostPathField] = "";
    EXPECT_EQ(localFileName(c.url.c_str(), out), c.result);
    if (c.result == 0) { EXPECT_EQ(std::string(out), c.name); }
  }
}

TEST(LocalNames, SavedResponseUrls) {
  // A saved response's files are host paths, up to kPathMax bytes each.
  std::string longest = "/" + std::string(kPathMax - 1, 'b');
  struct {
    std::string url;
    int result;
    const char* body;
    const char* header;
  } cases[] = {
      {"ngres:///tmp/b.htm?/tmp/h.hed", 0, "/tmp/b.htm", "/tmp/h.hed"},
      {"ngres:///tmp/b.htm?/tmp/h?x", 0, "/tmp/b.htm", "/tmp/h?x"},
      {"ngres:///tmp/b.htm?", 0, "/tmp/b.htm", ""},
      {"ngres:///tmp/b.htm", kMessageFileNotFound, nullptr, nullptr},
      {"ngres:///tmp/b.htm#?x", kMessageFileNotFound, nullptr, nullptr},
      {"ngres://" + longest + "?/h", 0, nullptr, "/h"},
      {"ngres://" + longest + "c?/h", kMessageNameTooLong, nullptr, nullptr},
      {"ngres:///b?" + longest + "c", kMessageNameTooLong, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    char body[kPathField] = "", header[kPathField] = "";
    EXPECT_EQ(savedResponsePaths(c.url.c_str(), body, header), c.result);
    if (c.result != 0) continue;
    // A null body in the table stands for longest, which has kPathMax bytes; the same path with
    // one more letter is the row that is too long. Rows that fail never get here, so their null
    // header is not compared.
    EXPECT_EQ(std::string(body), c.body ? c.body : longest);
    EXPECT_STREQ(header, c.header);
  }
}

}  // namespace
