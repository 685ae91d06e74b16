/*
 * Checks how file: and ngres: URLs are split into local paths. Both functions return 0 on success
 * or a message number on failure, and write to 80-byte buffers that the caller supplies.
 */
#include "tabiro/core/local_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tabiro/core/fixed_pages.h"

namespace {

TEST(LocalNames, FileUrls) {
  // A slash and 78 letters make 79 characters, which with the final NUL exactly fill the 80-byte
  // buffer. One more character must give kMessageNameTooLong.
  std::string long79 = "/" + std::string(78, 'a');
  struct {
    std::string url;
    int result;
    const char* name;
  } cases[] = {
      {"file:///home/u/a.htm", 0, "/home/u/a.htm"},
      {"file://host/home/u/a.htm", 0, "/home/u/a.htm"},
      // The whole text from the path on, query and fragment included.
      {"file:///home/u/a.htm?x#y", 0, "/home/u/a.htm?x#y"},
      {"file://" + long79, 0, nullptr},
      {"file://" + long79 + "b", kMessageNameTooLong, nullptr},
      {"file://" + long79 + "#fragment", kMessageNameTooLong, nullptr},
      {"file:a.htm", kMessageFileNotFound, nullptr},
      {"file:", kMessageFileNotFound, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    char out[80] = "";
    EXPECT_EQ(localFileName(c.url.c_str(), out), c.result);
    if (c.result == 0) EXPECT_EQ(std::string(out), c.name ? c.name : long79);
  }
}

TEST(LocalNames, SavedResponseUrls) {
  std::string long79 = "/" + std::string(78, 'b');
  // The first question mark ends the body path, so /tmp/h?x keeps its own. Nothing after it gives
  // an empty header path, but a missing one, or one behind a #, is an error.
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
      {"ngres://" + long79 + "?/h", 0, nullptr, "/h"},
      {"ngres://" + long79 + "c?/h", kMessageNameTooLong, nullptr, nullptr},
      {"ngres:///b?" + long79 + "c", kMessageNameTooLong, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    char body[80] = "", header[80] = "";
    EXPECT_EQ(savedResponsePaths(c.url.c_str(), body, header), c.result);
    // Failed cases carry null names, and what the buffers then hold is not checked.
    if (c.result != 0) continue;
    EXPECT_EQ(std::string(body), c.body ? c.body : long79);
    EXPECT_STREQ(header, c.header);
  }
}

}  // namespace
