// Buffered output: pieces smaller and larger than the block, in order.
#include "common/output_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/write_behind.h"
#include "scan_helper.h"
#include "support/scratch_dir.h"
#include "tagsift/link_list.h"
#include "tagsift/tag_scanner.h"

namespace {

// The buffer's two ways to the file once its first block is full: a
// writer thread, or writes in place when none could be started.
struct WriteMode {
  const char* name;
  int failWriterAt;
};
constexpr WriteMode kModes[] = {{"write-behind", 0}, {"in place", 1}};

std::string fileText(const char* path) {
  std::string s;
  int fd = open(path, O_RDONLY);
  char b[256];
  long n;
  while ((n = read(fd, b, sizeof b)) > 0) s.append(b, size_t(n));
  close(fd);
  return s;
}

TEST(OutputBuffer, PiecesArriveInOrderAcrossFlushes) {
  for (const WriteMode& mode : kModes) {
  SCOPED_TRACE(mode.name);
  ScratchDir dir("tagsift_out");
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.at("out");
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  OutputBuffer out;
  hostFailWriteBehindAt(mode.failWriterAt);
  ASSERT_EQ(outputOpen(&out, fd, 8), 0);
  // Sizes around the 8-byte block: fill, overflow, exactly one block, larger.
  const char* pieces[] = {"abc", "defgh", "ij", "klmnopqr", "s", "tuvwxyz0123456789", "", "!"};
  std::string expected;
  for (const char* p : pieces) {
    outputText(&out, p);
    expected += p;
    // What fits the first block starts no thread.
    if (expected.size() <= 8) {
      EXPECT_EQ(out.writer, nullptr) << expected;
    }
  }
  hostFailWriteBehindAt(0);
  EXPECT_EQ(out.writer != nullptr, mode.failWriterAt == 0);
  EXPECT_EQ(outputFlush(&out), 0);
  EXPECT_EQ(fileText(path.c_str()), expected);
  // Output after a flush follows it.
  outputText(&out, "after");
  expected += "after";
  EXPECT_EQ(outputFlush(&out), 0);
  outputRelease(&out);
  close(fd);
  EXPECT_EQ(fileText(path.c_str()), expected);
  }
}

TEST(OutputBuffer, FailedWriteIsReported) {
  int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  for (const WriteMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    OutputBuffer out;
    ASSERT_EQ(outputOpen(&out, fd, 16), 0);
    outputText(&out, "short");
    EXPECT_EQ(outputFlush(&out), -1);
    outputRelease(&out);
    // A failure in a block handed over earlier reaches the flush too.
    hostFailWriteBehindAt(mode.failWriterAt);
    ASSERT_EQ(outputOpen(&out, fd, 4), 0);
    outputText(&out, "ab");
    outputText(&out, "cd");
    outputText(&out, "e");  // the full block leaves
    hostFailWriteBehindAt(0);
    EXPECT_EQ(out.writer != nullptr, mode.failWriterAt == 0);
    EXPECT_EQ(outputFlush(&out), -1);
    outputRelease(&out);
  }
  close(fd);
}

// A page scanned to files through small blocks, so that many blocks are
// handed over: every way gives the bytes of a scan kept in memory. The
// marked page fills its block first, so the first thread asked for is
// its own.
TEST(OutputBuffer, ScannedPageIsTheSameEitherWay) {
  constexpr WriteMode kScanModes[] = {
      {"write-behind", 0}, {"the page in place", 1}, {"the links in place", 2}};
  std::string html;
  for (int i = 0; i < 200; ++i)
    html += "<p>text " + std::to_string(i) + " <a href=\"../x/" + std::to_string(i) +
            ".html#f\">\x1b$Bhoge\x1b(B</a><img src=i.png>\r\n";
  ScanResult memory = scanText(html, "http://h/d/e/");
  for (const WriteMode& mode : kScanModes) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir("tagsift_out");
    ASSERT_FALSE(dir.path.empty());
    std::string pagePath = dir.at("page"), linkPath = dir.at("links");
    int pageFd = open(pagePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int linkFd = open(linkPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    OutputBuffer page, links;
    ASSERT_EQ(outputOpen(&page, pageFd, 64), 0);
    ASSERT_EQ(outputOpen(&links, linkFd, 64), 0);
    hostFailWriteBehindAt(mode.failWriterAt);
    char base[] = "http://h/d/e/";
    BaseUrl baseUrl;
    initBaseUrl(&baseUrl);
    setBaseUrl(&baseUrl, base);
    std::string text = html + char(kEndMark);
    EXPECT_EQ(scanHtml(text.data(), html.size(), &baseUrl, &page, &links), memory.marks);
    hostFailWriteBehindAt(0);
    EXPECT_EQ(page.writer == nullptr, mode.failWriterAt == 1);
    EXPECT_EQ(links.writer == nullptr, mode.failWriterAt == 2);
    EXPECT_EQ(outputFlush(&page), 0);
    EXPECT_EQ(outputFlush(&links), 0);
    outputRelease(&page);
    outputRelease(&links);
    close(pageFd);
    close(linkFd);
    EXPECT_TRUE(fileText(pagePath.c_str()) == memory.page);
    EXPECT_TRUE(fileText(linkPath.c_str()) == memory.links);
  }
}

}  // namespace
