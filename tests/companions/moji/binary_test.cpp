// Telling binary data from a page: a few stray control bytes in a real
// page still render (and never reach the output), while images,
// compressed streams and other data are refused with one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"

namespace {

const char kBinary[] = "binary data, not an HTML page";

// A literal with its NUL bytes kept.
template <size_t N>
std::string lit(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// A PNG signature and header chunk, then the start of its image data.
std::string pngFile() {
  std::string png = lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61");
  png += lit("\0\0\0\x2EIDAT\x78\x9C\x63\x60\x18\x05\xA3\x60\x14\x0C\x77\x00\x00\x02\x10\x00\x01");
  return png;
}

// A page compressed by gzip -9 (476 bytes of HTML).
std::string gzipStream() {
  return lit(
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\x2D\xD1\x6D\x0A\xC2\x30\x10\x45\xD1\xAD\xB8\x83\x3A\x5F"
      "\x6A\x21\x64\x0D\x6E\xA1\xDA\x42\xC5\x4A\x45\x0A\xE2\xEE\xD5\xB9\xF9\xF3\x20\x84\x77\x48\x66\xCA"
      "\xBC\x3D\x96\x5A\xE6\x69\x18\x6B\xD9\x6E\xDB\x32\xD5\xF3\x70\xBD\x4F\x63\xE9\x38\x95\x8E\xBB\xCB"
      "\x3A\x7E\x6A\x79\xD6\xF7\xFA\x1A\xF7\xBB\x7F\x4A\xA6\x66\x5A\xA6\x67\x46\xE6\x21\xF3\x98\x79\xCA"
      "\xEC\x69\xB5\x32\x6D\xA1\x2E\xF4\x05\x40\x10\x04\x42\x30\x04\x44\x50\x14\x45\xDB\x1B\x50\x14\x45"
      "\x51\x14\x45\x51\x14\x45\x51\x14\xC5\x50\x0C\xC5\xDA\x57\x50\x0C\xC5\x50\x0C\xC5\x50\x0C\xC5\x50"
      "\x1C\xC5\x51\x1C\xC5\xDB\x44\x50\x1C\xC5\x51\x1C\xC5\x51\x1C\x25\x50\x02\x25\x50\x02\x25\xDA\x60"
      "\x51\x02\x25\x50\x02\x25\xFA\xD2\x3D\x7F\xCB\x62\x4D\x5D\x6E\xF5\x0B\x84\x22\x4C\x71\xDC\x01\x00"
      "\x00");
}

// Uniform bytes, as in any compressed or encrypted body, with no header.
std::string noise(size_t n) {
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// A 100-byte page holding n NULs.
std::string withNuls(size_t n) {
  std::string page = "<p>" + std::string(n, '\0') + "abcde</p>";
  return page.append(100 - page.size(), ' ');
}

// A long ordinary page with one stray control byte every 400 bytes,
// through the whole part the check reads and past it.
std::string longPageWithStrays() {
  std::string page = "<html><body>";
  for (int i = 0; i < 400; ++i) {
    page += "<p>line " + std::to_string(i) + " of a long page with stray bytes in it";
    page += i % 2 ? std::string(1, '\0') : std::string("\x01");
    page += " here.</p>\n";
    page.append(320, ' ');
  }
  return page + "</body></html>";
}

struct Case {
  const char* name;
  std::string page;
  const char* text;  // the rendering, or null when the page is refused
};

TEST(MojiBinary, StrayControlBytesRenderAndDataIsRefused) {
  const Case cases[] = {
      {"stray NUL in text", lit("<html><body><p>hello\0world</p></body></html>"), "helloworld\n"},
      {"stray NUL between words", lit("<html><body><p>hello \0world</p></body></html>"), "hello world\n"},
      {"one NUL in 20 bytes", withNuls(5), "abcde\n"},
      {"more than one in 20 bytes", withNuls(6), nullptr},
      {"NUL inside an attribute", lit("<p title=\"a\0b\">x <img alt=\"c\0d\" src=i.png>"), "x cd\n"},
      {"other controls in text",
       "<html><head><title>Stray bytes</title></head><body><p>a\x01" "b\x02" "c\x1F" "d\x7F" "e\x1B" "f\x1A" "g</p>",
       "TITLE : Stray bytes\n\na〓b〓c〓d〓e〓f〓g\n"},  // as the parser shows them,
      {"NUL in the head", lit("<title>T\0op</title><p>body"), "TITLE : Top\n\nbody\n"},
      {"PNG header and bytes", pngFile(), nullptr},
      {"PNG header alone", lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), nullptr},
      {"gzip stream", gzipStream(), nullptr},
      {"uniform bytes", noise(80 * 1024), nullptr},
      {"markup then NULs", "<html><body><p>x" + std::string(200, '\0'), nullptr},
  };
  for (const Case& c : cases) {
    std::string text, error;
    int r = convertPage(c.page.data(), c.page.size(), MojiOptions{}, &text, &error);
    if (!c.text) {
      EXPECT_EQ(r, -1) << c.name;
      EXPECT_EQ(error, kBinary) << c.name;
      EXPECT_EQ(text, "") << c.name;
      continue;
    }
    ASSERT_EQ(r, 0) << c.name << ": " << error;
    EXPECT_EQ(toUtf8(text), c.text) << c.name;
    for (const std::string& p : renderingProblems(c.page, text)) ADD_FAILURE() << c.name << ": " << p;
  }
}

// The stray bytes never reach the output, wherever in the page they are.
TEST(MojiBinary, LongPageWithStraysKeepsEveryLineAndNoControlBytes) {
  std::string page = longPageWithStrays(), text, error;
  ASSERT_GT(page.size(), 64u * 1024 * 2);
  ASSERT_EQ(convertPage(page.data(), page.size(), MojiOptions{}, &text, &error), 0) << error;
  for (const std::string& p : renderingProblems(page, text)) ADD_FAILURE() << p;
  EXPECT_NE(text.find("line 0 of a long page"), std::string::npos);
  EXPECT_NE(text.find("line 399 of a long page with stray bytes in it here."), std::string::npos);
}

}  // namespace
