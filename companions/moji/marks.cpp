// Mark placeholders: U+10FFF0 (link) or U+10FFF2 (image), the decimal
// number, U+10FFF1. Private-use code points of the last plane: the parser
// keeps them (it turns noncharacters into U+FFFD) and no page needs them.
#include "companions/moji/marks.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

#include "common/bytes.h"
#include "common/strings.h"
#include "companions/moji/nesting.h"
#include "platform/limits.h"

namespace {

constexpr char kLinkOpen[] = "\xF4\x8F\xBF\xB0";
constexpr char kImageOpen[] = "\xF4\x8F\xBF\xB2";
constexpr char kClose[] = "\xF4\x8F\xBF\xB1";
constexpr size_t kCodeLength = 4;
// A mark's number goes up to the largest the user can type: the extractor
// counts on past 65,535, and a page of links numbers more.
constexpr uint32_t kMaxNumber = kLinkNumberMax;
constexpr int kMaxDigits = kLinkNumberDigits;
// The most bytes a mark text takes before its tag ("#999999999&gt;").
constexpr ptrdiff_t kMarkReach = 1 + kMaxDigits + 4;
// A placeholder is 3 bytes longer than its link's mark text (6 for an
// image's): the copy gets room for a mark in every 48 bytes, denser than
// the link lists of real pages (one in 100 bytes on an index of 17,000
// links), so it is not moved and doubled while it grows.
constexpr size_t kGrowthShare = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The extractor's name characters: digits and 0x41 to 0x7E.
bool isNameChar(char c) { return isDigit(c) || (c >= 0x41 && c <= 0x7E); }

// The mark kind the tag at '<' would carry, or false for other tags. A
// refresh's META and an IFRAME carry a link mark that the renderer shows
// in a line of its own: the META's text must not start the body inside
// the head, and the IFRAME's would stand at the end of the line before.
bool tagKind(const char* p, const char* end, MarkKind* kind, bool* textless) {
  *textless = false;
  ++p;
  while (p < end && isWhite(*p)) ++p;
  const char* name = p;
  while (p < end && isNameChar(*p)) ++p;
  size_t n = p - name;
  char buf[6];
  if (n == 0 || n > sizeof buf) return false;
  for (size_t i = 0; i < n; ++i) buf[i] = asciiLower(name[i]);
  // Compared with names of known length, which takes no call.
  std::string_view tag(buf, n);
  if (tag == "img") {
    *kind = MarkKind::Image;
    return true;
  }
  if (tag == "a" || tag == "frame" || tag == "area") {
    *kind = MarkKind::Link;
    return true;
  }
  if (tag == "meta" || tag == "iframe") {
    *kind = MarkKind::Link;
    *textless = true;
    return true;
  }
  return false;
}

// Digits ending just before q, at least one and at most kMaxDigits.
const char* digitsBefore(const char* begin, const char* q, uint32_t* number) {
  const char* d = q;
  while (d > begin && q - d < kMaxDigits + 1 && isDigit(d[-1])) --d;
  if (d == q || q - d > kMaxDigits) return nullptr;
  uint32_t v = 0;
  for (const char* c = d; c < q; ++c) v = v * 10 + static_cast<uint32_t>(*c - '0');
  if (v > kMaxNumber) return nullptr;
  *number = v;
  return d;
}

// The start of the mark of the given kind that ends at lt, or null.
const char* markBefore(const char* begin, const char* lt, MarkKind kind, uint32_t* number) {
  if (kind == MarkKind::Link) {
    if (lt - begin < 6 || std::memcmp(lt - 4, "&gt;", 4) != 0) return nullptr;
    const char* d = digitsBefore(begin, lt - 4, number);
    return d && d > begin && d[-1] == '#' ? d - 1 : nullptr;
  }
  if (lt - begin < 3 || lt[-1] != ']') return nullptr;
  const char* d = digitsBefore(begin, lt - 1, number);
  return d && d > begin && d[-1] == '[' ? d - 1 : nullptr;
}

}  // namespace

std::string markText(MarkKind kind, uint32_t number) {
  // Written in place: a page shows tens of thousands of marks.
  constexpr size_t kMostDigits = std::numeric_limits<uint32_t>::digits10 + 1;
  char text[1 + kMostDigits + 1];
  char* end = text + sizeof text;
  text[0] = kind == MarkKind::Link ? '#' : '[';
  char* p = std::to_chars(text + 1, end - 1, number).ptr;
  *p++ = kind == MarkKind::Link ? '>' : ']';
  return std::string(text, p);
}

// The marks and the nesting bound in one scan of the page. A mark is
// looked for at every '<' (in comments and scripts too, as the link
// extractor marks them); a tag the bound drops leaves the copy, and the
// text before the next '<' is then read from the copy, where the mark
// text the drop brought together stands.
void placeMarks(const std::string& in, std::string* out, std::vector<MarkAt>* marks, size_t maxDepth) {
  out->clear();
  marks->clear();
  out->reserve(in.size() + in.size() / kGrowthShare + 16);
  const char* begin = in.data();
  const char* end = begin + in.size();
  const char* copied = begin;
  size_t markedUpTo = 0;        // offset in out of the last mark's tag
  bool droppedSince = false;    // a tag left out since that mark
  NestingBound bound(begin, end, maxDepth);
  for (const char* lt = begin; (lt = static_cast<const char*>(std::memchr(lt, '<', end - lt)));) {
    if (lt >= bound.resumeAt()) {
      if (size_t drop = bound.at(lt)) {
        out->append(copied, lt - copied);
        copied = lt = lt + drop;
        droppedSince = true;
        continue;
      }
    }
    MarkKind kind;
    uint32_t number;
    bool textless;
    if (!tagKind(lt, end, &kind, &textless)) {
      ++lt;
      continue;
    }
    // The mark text lies in the page, unless a drop came within its reach.
    bool inCopy = droppedSince && lt - copied < kMarkReach;
    if (inCopy) {
      out->append(copied, lt - copied);
      copied = lt;
    }
    const char* from = inCopy ? out->data() + markedUpTo : copied;
    const char* at = inCopy ? out->data() + out->size() : lt;
    const char* start = markBefore(from, at, kind, &number);
    if (!start) {
      ++lt;
      continue;
    }
    if (inCopy) out->resize(start - out->data());
    else out->append(copied, start - copied);
    if (!textless) {
      out->append(kind == MarkKind::Link ? kLinkOpen : kImageOpen, kCodeLength);
      out->append(std::to_string(number));
      out->append(kClose, kCodeLength);
    }
    marks->push_back(MarkAt{number, kind, out->size()});
    copied = lt;
    markedUpTo = out->size();
    droppedSince = false;
    ++lt;
  }
  out->append(copied, end - copied);
}

const MarkAt* markAtTag(const std::vector<MarkAt>& marks, size_t offset, size_t* next) {
  if (next && *next < marks.size() && marks[*next].tagOffset == offset) return &marks[(*next)++];
  auto it = std::lower_bound(marks.begin(), marks.end(), offset,
                             [](const MarkAt& m, size_t o) { return m.tagOffset < o; });
  if (it == marks.end() || it->tagOffset != offset) return nullptr;
  if (next) *next = static_cast<size_t>(it - marks.begin()) + 1;
  return &*it;
}

size_t readPlaceholder(const char* s, size_t n, MarkKind* kind, uint32_t* number) {
  const size_t k = kCodeLength;
  if (n < 2 * k + 1 || static_cast<unsigned char>(s[0]) != 0xF4) return 0;
  if (std::memcmp(s, kLinkOpen, k) == 0) *kind = MarkKind::Link;
  else if (std::memcmp(s, kImageOpen, k) == 0) *kind = MarkKind::Image;
  else return 0;
  size_t i = k;
  uint32_t v = 0;
  while (i < n && i < k + kMaxDigits && isDigit(s[i])) v = v * 10 + static_cast<uint32_t>(s[i++] - '0');
  if (i == k || i + k > n || std::memcmp(s + i, kClose, k) != 0) return 0;
  *number = v;
  return i + k;
}

bool MarkLedger::has(uint32_t number) const {
  return (number < shown.size() && shown[number]) || (!farOnes.empty() && farOnes.count(number));
}

bool MarkLedger::take(uint32_t number) {
  if (has(number)) return false;
  if (number >= shown.size() && number - shown.size() < shown.size() + kDenseReach)
    shown.resize(std::max<size_t>(size_t{number} + 1, shown.size() * 2), false);
  if (number < shown.size()) shown[number] = true;
  else farOnes.insert(number);
  return true;
}
