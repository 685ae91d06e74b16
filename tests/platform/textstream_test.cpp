/*
 * Checks how text streams turn CR LF files into LF text and back, where reading ends, how failures
 * are reported and which route console output takes. The helpers drain a stream by line, by
 * character or from memory into one string, so many tests reduce to a comparison of strings. Files
 * are prepared and inspected as raw bytes through ScratchDir, which keeps the translation visible.
 * The failing allocation and the console filter are not tied to one stream, so tests that set them
 * must set them back.
 */
#include "platform/textstream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "support/scratch_dir.h"

namespace {

// Every line textReadLine gives for a file of these bytes, "|"-joined.
std::string readLines(const ScratchDir& dir, const std::string& bytes) {
  dir.write("in.txt", bytes);
  TextStream* s = textOpen(dir.at("in.txt").c_str(), "r");
  if (!s) return "<open failed>";
  std::string all;
  size_t len;
  // Each line is a block that the caller frees. The bar after every line tells an empty line from
  // none: two bare line ends and "x" give "||x|", an empty file gives "".
  for (char* line; (line = textReadLine(s, &len)); free(line)) {
    all += std::string(line, len) + "|";
  }
  textClose(s);
  return all;
}

std::string readByGetc(const ScratchDir& dir, const std::string& bytes) {
  dir.write("in.txt", bytes);
  TextStream* s = textOpen(dir.at("in.txt").c_str(), "r");
  std::string all;
  // Bytes must come back as non-negative values: a sign-extended 0x83 would end this loop like the
  // end of the text.
  for (int c; (c = textGetc(s)) >= 0;) all += char(c);
  EXPECT_EQ(textGetc(s), -1);  // the end stays the end
  textClose(s);
  return all;
}

std::string readMemoryByGetc(const std::string& bytes) {
  TextStream* s = textOpenMemory(bytes.data(), bytes.size());
  if (!s) return "<open failed>";
  std::string all;
  for (int c; (c = textGetc(s)) >= 0;) all += char(c);
  EXPECT_EQ(textGetc(s), -1);
  EXPECT_EQ(textClose(s), 0);
  return all;
}

}  // namespace

// In "a\rb\r\r\n" only the last CR has an LF behind it, so that pair becomes one LF and the two
// earlier CRs come through. The literals break after \x1A because the hex escape would otherwise
// take in the letters c and d.
TEST(TextStream, ReadingTranslatesLineEndsAndStopsAtEndOfText) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb", "a\nb"},               // a bare LF is a line end too
      {"a\rb\r\r\n", "a\rb\r\n"},     // a lone CR stays
      {"ab\x1A" "cd\r\n", "ab"},      // nothing after 0x1A
      {"\x1A", ""},
      {"x\r", "x\r"},                 // CR at the very end
      {std::string("\x83\x5C\r\n", 4), "\x83\x5C\n"},  // ソ passes untouched
  };
  ScratchDir dir;
  for (const Case& c : cases) EXPECT_EQ(readByGetc(dir, c.bytes), c.text) << c.bytes;
}

TEST(TextStream, CrLfSplitAcrossTheReadBuffer) {
  ScratchDir dir;
  // Counted from 0, the CR is byte 4095 and the LF byte 4096, so with a 4096-byte buffer the CR
  // cannot be judged before the next refill.
  std::string bytes(4095, 'a');
  bytes += "\r\nb";
  EXPECT_EQ(readByGetc(dir, bytes), std::string(4095, 'a') + "\nb");
}

// A stream over bytes in memory keeps the file's rules, across refills too.
TEST(TextStream, MemoryReadsAsAFileDoes) {
  const std::string cases[] = {
      "a\r\nb\r\n", "a\rb\r\r\n", "ab\x1A" "cd\r\n", "", "x\r",
      std::string(4095, 'a') + "\r\nb",          // CR LF split across the buffer
      std::string(9000, 'q') + "\x1A" "tail",    // 0x1A after two refills
  };
  ScratchDir dir;
  // The file reader supplies the expected text, so a mistake shared by both kinds of stream shows
  // only in the tests with literal results.
  for (const std::string& bytes : cases)
    EXPECT_EQ(readMemoryByGetc(bytes), readByGetc(dir, bytes)) << bytes.substr(0, 16);
}

TEST(TextStream, WritingMakesCrLfAndReadsBack) {
  ScratchDir dir;
  TextStream* s = textOpen(dir.at("out.txt").c_str(), "w");
  ASSERT_NE(s, nullptr);
  textPuts("one\n", s);
  textPutc('2', s);
  textPutc('\n', s);
  textPrintf(s, "%s=%d\n", "three", 3);
  // The count covers '4', LF, CR, LF. Each LF gains a CR even when one already stands before it,
  // so the file gets "4\r\n\r\r\n", and reading back gives a last line holding a lone CR.
  textWrite(s, "4\n\r\n", 4);
  EXPECT_EQ(textClose(s), 0);
  EXPECT_EQ(dir.read("out.txt"), "one\r\n2\r\nthree=3\r\n4\r\n\r\r\n");
  EXPECT_EQ(readLines(dir, dir.read("out.txt")), "one|2|three=3|4|\r|");
}

TEST(TextStream, AppendKeepsWhatIsThere) {
  ScratchDir dir;
  dir.write("b.htm", "first\r\n");
  TextStream* s = textOpen(dir.at("b.htm").c_str(), "a");
  ASSERT_NE(s, nullptr);
  textPuts("second\n", s);
  EXPECT_EQ(textClose(s), 0);
  EXPECT_EQ(dir.read("b.htm"), "first\r\nsecond\r\n");
}

TEST(TextStream, LongPrintfIsWrittenWhole) {
  ScratchDir dir;
  std::string big(5000, 'x');
  TextStream* s = textOpen(dir.at("p.txt").c_str(), "w");
  // The result counts the text before translation: 5000 x's, two brackets and one LF make 5003,
  // while the file holds 5004 bytes.
  EXPECT_EQ(textPrintf(s, "[%s]\n", big.c_str()), 5003);
  textClose(s);
  EXPECT_EQ(dir.read("p.txt"), "[" + big + "]\r\n");
}

TEST(TextStream, ReadLineTakesLinesOfAnyLength) {
  ScratchDir dir;
  std::string longLine(100000, 'n');
  // The last line has no line end and must still be returned, not dropped.
  EXPECT_EQ(readLines(dir, longLine + "\r\nshort"), longLine + "|short|");
  EXPECT_EQ(readLines(dir, "\r\n\r\nx\r\n"), "||x|");
  EXPECT_EQ(readLines(dir, ""), "");
  EXPECT_EQ(readLines(dir, "a\x1A" "b\r\n"), "a|");
}

TEST(TextStream, ReadLineReportsLackOfMemory) {
  ScratchDir dir;
  dir.write("m.txt", std::string(1000, 'z') + "\r\n");
  TextStream* s = textOpen(dir.at("m.txt").c_str(), "r");
  ASSERT_NE(s, nullptr);
  size_t len = 0;
  // Armed after textOpen, so that the stream's own allocation is not counted.
  hostFailAllocationAt(2);  // the first growth of the line block
  EXPECT_EQ(textReadLine(s, &len), nullptr);
  // A null line alone also means the end of the text, as readLines relies on; this length is what
  // marks the failure.
  EXPECT_EQ(len, size_t(-1));
  hostFailAllocationAt(0);
  textClose(s);
}

TEST(TextStream, GetsKeepsTheLineEndAndCutsLongLines) {
  ScratchDir dir;
  dir.write("g.txt", "abcdef\r\ngh");
  TextStream* s = textOpen(dir.at("g.txt").c_str(), "r");
  // Room for four characters and the terminator: "abcdef\n" comes as "abcd" and "ef\n", and "gh"
  // shows that a missing line end is not made up.
  char buf[5];
  std::vector<std::string> got;
  while (textGets(buf, sizeof buf, s)) got.push_back(buf);
  textClose(s);
  EXPECT_EQ(got, (std::vector<std::string>{"abcd", "ef\n", "gh"}));
}

TEST(TextStream, OpenFailures) {
  ScratchDir dir;
  EXPECT_EQ(textOpen(dir.at("missing").c_str(), "r"), nullptr);
  EXPECT_EQ(textOpen(dir.at("x").c_str(), "q"), nullptr);
  EXPECT_EQ(textOpen(dir.at("no/dir/x").c_str(), "w"), nullptr);
}

// No memory for the stream: the file is neither made nor truncated.
TEST(TextStream, OpenWithoutMemoryLeavesTheFileAlone) {
  ScratchDir dir;
  dir.write("kept.txt", "kept");
  for (const char* mode : {"w", "a", "r"}) {
    SCOPED_TRACE(mode);
    for (const char* name : {"new.txt", "kept.txt"}) {
      // Armed anew for each open. Mode "w" would empty kept.txt, and "w" or "a" would create
      // new.txt, so the stream's memory has to be obtained before the file is opened.
      hostFailAllocationAt(1);
      EXPECT_EQ(textOpen(dir.at(name).c_str(), mode), nullptr) << name;
    }
    hostFailAllocationAt(0);
    EXPECT_FALSE(dir.exists("new.txt"));
    EXPECT_EQ(dir.read("kept.txt"), "kept");
  }
}

TEST(TextStream, WriteFailureIsReportedAtClose) {
  TextStream* s = textOpen("/dev/full", "w");
  if (!s) GTEST_SKIP() << "no /dev/full";
  // The result is not checked here: a short text can sit in the buffer, and the device refuses it
  // only when it is written out.
  textPuts("lost\n", s);
  EXPECT_EQ(textClose(s), -1);
}

namespace {

// Outlives each test, so a test clears it before installing the filter.
std::string gFiltered;
void recordFilter(int fd, const char* bytes, size_t count) { gFiltered.append(bytes, count); }

// Reads to end of file, so every write end of the pipe must be closed first or the last read
// blocks.
std::string drainFd(int fd) {
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  return got;
}

}  // namespace

TEST(TextStream, RedirectedConsoleWritesPlainLfAndSkipsTheFilter) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  gFiltered.clear();
  setConsoleFilter(recordFilter);
  // A pipe is no terminal, so the stream must bypass the filter even though one is installed.
  TextStream* s = textOpenConsole(fds[1]);
  textPuts("a\nb\n", s);
  EXPECT_EQ(textClose(s), 0);
  setConsoleFilter(nullptr);
  close(fds[1]);
  EXPECT_EQ(drainFd(fds[0]), "a\nb\n");
  EXPECT_EQ(gFiltered, "");
  close(fds[0]);
}

TEST(TextStream, TerminalConsoleGoesThroughTheFilterOnlyWhenFlushed) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  gFiltered.clear();
  setConsoleFilter(recordFilter);
  TextStream* s = textOpenConsole(slave);
  textPuts("\x83\x5C\n", s);
  EXPECT_EQ(gFiltered, "");  // buffered until the flush
  EXPECT_EQ(textFlush(s), 0);
  EXPECT_EQ(gFiltered, "\x83\x5C\n");  // the filter makes its own CR LF
  // No flush follows, so closing has to hand this to the filter, which therefore stays installed
  // until after the close.
  textPuts("more", s);
  textClose(s);
  EXPECT_EQ(gFiltered, "\x83\x5C\nmore");
  setConsoleFilter(nullptr);
  close(slave);
  close(master);
}
