// Fuzzes the tag scanner. Everything after the first end mark is poisoned,
// so any read past it stops the run. Checks that the marks in the page are
// numbered 0, 1, 2, ... and match the link list and the fragment list line
// for line.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/output_buffer.h"
#include "tagsift/link_list.h"
#include "tagsift/tag_scanner.h"

namespace {

// Reads one mark at page[at] ("[n]" or "#n&gt;"); returns its length.
size_t markLength(const std::string& page, size_t at, uint64_t number) {
  std::string digits = std::to_string(number);
  std::string img = "[" + digits + "]";
  std::string other = "#" + digits + "&gt;";
  if (page.compare(at, img.size(), img) == 0) return img.size();
  if (page.compare(at, other.size(), other) == 0) return other.size();
  return 0;
}

// Control bytes other than the line ends have been percent-encoded.
size_t countControls(const char* bytes, size_t length) {
  size_t controls = 0;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) ++controls;
  }
  return controls;
}

size_t countLines(const char* bytes, size_t length) {
  size_t lines = 0;
  for (size_t i = 0; i + 1 < length; ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // '#' and '[' are kept for the marks, so every one in the page is a mark.
  char* text = static_cast<char*>(malloc(size + 1));
  for (size_t i = 0; i < size; ++i) {
    char c = char(data[i]);
    text[i] = (c == '#' || c == '[') ? '.' : c;
  }
  text[size] = char(kEndMark);
  char* end = static_cast<char*>(memchr(text, kEndMark, size + 1));
  size_t textLength = size_t(end - text);
  ASAN_POISON_MEMORY_REGION(end + 1, size - textLength);

  BaseUrl base;
  initBaseUrl(&base);
  OutputBuffer page, links, fragments;
  outputOpen(&page, -1, 0);
  outputOpen(&links, -1, 0);
  outputOpen(&fragments, -1, 0);
  uint64_t marks = scanHtml(text, size, &base, &page, &links, &fragments);

  std::string marked(page.data ? page.data : "", page.used);
  uint64_t seen = 0;
  size_t markBytes = 0;
  for (size_t at = marked.find_first_of("#["); at != std::string::npos;
       at = marked.find_first_of("#[", at + 1)) {
    size_t n = markLength(marked, at, seen);
    if (n == 0) abort();  // out of order, or not a mark at all
    ++seen;
    markBytes += n;
  }
  // Every byte of the text is in the page once, besides the marks.
  if (seen != marks || marked.size() != textLength + markBytes) abort();
  // Links never hold a line break, so lines and marks agree.
  if (countLines(links.data, links.used) != marks) abort();
  if (links.used && (links.used < 2 || links.data[links.used - 1] != '\n')) abort();
  if (countLines(fragments.data, fragments.used) != marks) abort();
  if (fragments.used && fragments.data[fragments.used - 1] != '\n') abort();
  if (countControls(links.data, links.used) != 2 * marks) abort();
  if (countControls(fragments.data, fragments.used) != 2 * marks) abort();

  outputRelease(&page);
  outputRelease(&links);
  outputRelease(&fragments);
  ASAN_UNPOISON_MEMORY_REGION(end + 1, size - textLength);
  free(text);
  return 0;
}
