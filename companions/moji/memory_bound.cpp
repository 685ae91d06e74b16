// The memory bound's count and the estimate of a page's needs. moji runs
// one page on one thread, so the count is a plain number.
#include "companions/moji/memory_bound.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"

namespace {

size_t gHeld = 0;
int gUnrefused = 0;
bool gWalkShort = false;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool namedIgnoringCase(const char* s, size_t n, const char* lower) {
  size_t i = 0;
  for (; i < n && lower[i]; ++i)
    if ((s[i] | 0x20) != lower[i]) return false;
  return i == n && !lower[i];
}

// A span attribute's value as the table takes it: digits, at most limit.
size_t spanValue(const char* s, size_t n, size_t limit) {
  size_t v = 0, i = 0;
  while (i < n && (s[i] == '"' || s[i] == '\'' || isSpace(s[i]))) ++i;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + size_t(s[i] - '0') > limit ? limit : v * 10 + size_t(s[i] - '0');
  return v == 0 ? 1 : v;
}

// What a start tag holds: its attributes, and for a table cell the slots
// of the table's grid it spans.
struct TagNeeds {
  size_t attributes = 0;
  size_t columns = 1, rows = 1;
};

// Past the tag whose '<' is at i, counting what it holds; the index after
// its '>' (or the end).
size_t skipTag(const char* s, size_t n, size_t i, TagNeeds* needs) {
  size_t name = ++i;
  while (i < n && !isSpace(s[i]) && s[i] != '>' && s[i] != '/') ++i;
  bool cell = namedIgnoringCase(s + name, i - name, "td") || namedIgnoringCase(s + name, i - name, "th");
  while (i < n && s[i] != '>') {
    if (isSpace(s[i]) || s[i] == '/') {
      ++i;
      continue;
    }
    ++needs->attributes;
    size_t attribute = i;
    while (i < n && !isSpace(s[i]) && s[i] != '>' && s[i] != '=' && s[i] != '/') ++i;
    size_t attributeLength = i - attribute;
    while (i < n && isSpace(s[i])) ++i;
    if (i >= n || s[i] != '=') continue;
    ++i;
    while (i < n && isSpace(s[i])) ++i;
    size_t value = i;
    if (i < n && (s[i] == '"' || s[i] == '\'')) {
      const void* close = std::memchr(s + i + 1, s[i], n - i - 1);
      i = close ? size_t(static_cast<const char*>(close) - s) + 1 : n;
    } else {
      while (i < n && !isSpace(s[i]) && s[i] != '>') ++i;
    }
    if (!cell) continue;
    if (namedIgnoringCase(s + attribute, attributeLength, "colspan"))
      needs->columns = spanValue(s + value, i - value, kGridColumns);
    else if (namedIgnoringCase(s + attribute, attributeLength, "rowspan"))
      needs->rows = spanValue(s + value, i - value, kGridRows);
  }
  return i < n ? i + 1 : n;
}

// Past "-->" from the comment's "<!--" at i.
size_t skipComment(const char* s, size_t n, size_t i) {
  for (size_t j = i + 4; j + 3 <= n; ++j)
    if (s[j] == '-' && s[j + 1] == '-' && s[j + 2] == '>') return j + 3;
  return n;
}

// The longest start of at most length bytes that ends between two UTF-8
// characters.
size_t characterStart(const char* s, size_t length) {
  while (length > 0 && (static_cast<unsigned char>(s[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

size_t mojiMemoryBound() { return std::max(hostFreeMemory(), kLeastMemoryBound); }

void memoryTaken(size_t n) { gHeld += n; }
void memoryGiven(size_t n) { gHeld = n < gHeld ? gHeld - n : 0; }
size_t memoryHeld() { return gHeld; }
bool memoryAllows(size_t n) {
  return gUnrefused > 0 || (n <= mojiMemoryBound() && gHeld <= mojiMemoryBound() - n);
}

UnrefusedMemory::UnrefusedMemory() { ++gUnrefused; }
UnrefusedMemory::~UnrefusedMemory() { --gUnrefused; }

size_t readablePageBytes(size_t bound) { return bound / 6; }

size_t fittingPageLength(const std::string& page, size_t bound, size_t held) {
  const char* s = page.data();
  const size_t n = page.size(), share = bound / 4 * 3, budget = held < share ? share - held : 0;
  size_t nodes = 0;  // the tags' and attributes' share so far
  // The bytes up to `at` fit with what the tags before them hold.
  auto fits = [&](size_t at) { return nodes <= budget && at <= (budget - nodes) / kPageBytesPerByte; };
  auto cutIn = [&](size_t at) {
    size_t room = nodes <= budget ? (budget - nodes) / kPageBytesPerByte : 0;
    return characterStart(s, room < at ? room : at);
  };
  for (size_t i = 0; i < n;) {
    const void* lt = std::memchr(s + i, '<', n - i);
    if (!lt) break;
    size_t at = size_t(static_cast<const char*>(lt) - s);
    if (!fits(at)) return cutIn(at);
    if (n - at >= 4 && std::memcmp(s + at, "<!--", 4) == 0) {
      i = skipComment(s, n, at);
      continue;
    }
    if (at + 1 >= n || !isAsciiLetter(s[at + 1])) {
      i = at + 1;
      continue;
    }
    TagNeeds needs;
    size_t after = skipTag(s, n, at, &needs);
    size_t cost = kPageBytesPerTag + needs.attributes * kPageBytesPerAttribute +
                  needs.columns * needs.rows * kPageBytesPerSlot;
    if (cost > budget - (nodes <= budget ? nodes : budget)) return at;
    nodes += cost;
    i = after;
  }
  return fits(n) ? n : cutIn(n);
}

bool walkMemoryShort() {
  if (!gWalkShort && gHeld > mojiMemoryBound() / 8 * 7) gWalkShort = true;
  return gWalkShort;
}

bool walkMayGrow(size_t n) {
  if (!gWalkShort && !memoryAllows(n)) gWalkShort = true;
  return !gWalkShort;
}

void resetWalkMemory() { gWalkShort = false; }

std::string boundText(size_t bound) {
  return bound >= size_t{1} << 20 ? std::to_string(bound >> 20) + " MB" : std::to_string(bound >> 10) + " KB";
}

std::string pageCutNote(size_t bound) {
  return "[ページが大きすぎるので、メモリの上限 (" + boundText(bound) + ") に収まるここまでを表示しました]";
}
