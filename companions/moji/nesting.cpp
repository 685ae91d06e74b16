// A rough tag scan that counts open elements. Tags that the parser closes
// by itself (p, li, td, option, a ...) and void tags are not counted, so
// the count never runs ahead of the real depth on ordinary pages.
#include "companions/moji/nesting.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"

namespace {

// What the scan knows of a tag by its name: whether its element is left
// out of the count, and whether its content is text up to its end tag.
enum TagTrait : unsigned char { kCounted = 0, kUncounted = 1, kRawText = 2 };

struct NamedTrait {
  std::string_view name;
  unsigned char traits;
};

// Sorted by name, for a binary search at every tag (by number, below). Uncounted: tags the
// parser closes by itself and void tags. Raw text: SCRIPT, STYLE and the
// like.
constexpr NamedTrait kTraits[] = {
    {"a", kUncounted},        {"area", kUncounted},     {"base", kUncounted},
    {"basefont", kUncounted}, {"bgsound", kUncounted},  {"body", kUncounted},
    {"br", kUncounted},       {"button", kUncounted},   {"caption", kUncounted},
    {"col", kUncounted},      {"colgroup", kUncounted}, {"dd", kUncounted},
    {"dt", kUncounted},       {"embed", kUncounted},    {"form", kUncounted},
    {"frame", kUncounted},    {"head", kUncounted},     {"hr", kUncounted},
    {"html", kUncounted},     {"iframe", kRawText},     {"img", kUncounted},
    {"input", kUncounted},    {"keygen", kUncounted},   {"li", kUncounted},
    {"link", kUncounted},     {"meta", kUncounted},     {"nobr", kUncounted},
    {"noembed", kRawText},    {"noframes", kRawText},   {"optgroup", kUncounted},
    {"option", kUncounted},   {"p", kUncounted},        {"param", kUncounted},
    {"plaintext", kRawText},  {"rb", kUncounted},       {"rp", kUncounted},
    {"rt", kUncounted},       {"rtc", kUncounted},      {"script", kRawText},
    {"source", kUncounted},   {"style", kRawText},      {"tbody", kUncounted},
    {"td", kUncounted},       {"textarea", kRawText},   {"tfoot", kUncounted},
    {"th", kUncounted},       {"thead", kUncounted},    {"title", kRawText},
    {"tr", kUncounted},       {"track", kUncounted},    {"wbr", kUncounted},
    {"xmp", kRawText},
};

// A name's first eight letters as a number that sorts as the name does:
// the search compares numbers, and one that matches compares the names.
constexpr uint64_t keyOf(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  return key;
}

struct TraitKeys {
  uint64_t keys[std::size(kTraits)];
  constexpr TraitKeys() : keys() {
    for (size_t i = 0; i < std::size(kTraits); ++i) keys[i] = keyOf(kTraits[i].name);
  }
};
constexpr TraitKeys kTraitKeys;
static_assert(std::ranges::adjacent_find(kTraitKeys.keys, std::ranges::greater_equal{}) == std::end(kTraitKeys.keys),
              "names sorted, no two sharing their first eight letters");

unsigned char traitsOf(std::string_view name) {
  const uint64_t* keys = kTraitKeys.keys;
  const uint64_t* end = keys + std::size(kTraits);
  const uint64_t* k = std::lower_bound(keys, end, keyOf(name));
  if (k == end || *k != keyOf(name)) return kCounted;
  const NamedTrait& t = kTraits[k - keys];
  return t.name == name ? t.traits : static_cast<unsigned char>(kCounted);
}

bool isAlnum(char c) { return isAsciiLetter(c) || isAsciiDigit(c); }

// Where the text of a raw-text element ends (its end tag, or the end).
const char* rawTextEnd(const char* p, const char* end, const std::string& name) {
  for (; (p = static_cast<const char*>(std::memchr(p, '<', end - p))); ++p) {
    if (p + 2 + name.size() > end || p[1] != '/') continue;
    if (strncasecmp(p + 2, name.c_str(), name.size()) == 0) return p;
  }
  return end;
}

}  // namespace

// Reads the tag at s[0] == '<'; false when it is no tag.
bool NestingBound::readTag(const char* s, const char* end, Tag* t) {
  const char* p = s + 1;
  t->end = p < end && *p == '/';
  if (t->end) ++p;
  const char* name = p;
  while (p < end && isAlnum(*p)) ++p;
  t->name.assign(name, p);
  for (char& c : t->name) c = asciiLower(c);
  if (t->name.empty() || !isAsciiLetter(t->name[0])) return false;
  // A quoted value (most of a tag's bytes: links, classes) is passed in
  // one search for its closing quote.
  for (; p < end && *p != '>'; ++p) {
    if ((*p != '"' && *p != '\'') || (p[-1] != '=' && p[-1] != ' ')) continue;
    const char* close = static_cast<const char*>(std::memchr(p + 1, *p, end - p - 1));
    if (!close) {
      p = end;
      break;
    }
    p = close;
  }
  t->selfClosing = p > s && p[-1] == '/';
  t->length = (p < end ? p + 1 : end) - s;
  return true;
}

bool NestingBound::dropEnd(const std::string& name) {
  for (auto& p : pending_)
    if (p.first == name && p.second > 0) {
      --p.second;
      return true;
    }
  return false;
}

void NestingBound::noteDrop(const std::string& name) {
  ++dropped_;
  for (auto& p : pending_)
    if (p.first == name) return void(++p.second);
  pending_.emplace_back(name, 1);
}

size_t NestingBound::at(const char* p) {
  if (end_ - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
    const char* e = static_cast<const char*>(memmem(p + 4, end_ - p - 4, "-->", 3));
    next_ = e ? e + 3 : end_;
    return 0;
  }
  Tag& t = tag_;
  if (!readTag(p, end_, &t)) {
    next_ = p + 1;
    return 0;
  }
  const char* next = p + t.length;
  unsigned char traits = traitsOf(t.name);
  bool counted = !(traits & kUncounted) && !t.selfClosing;
  bool drop = false;
  if (t.end && counted) {
    drop = dropEnd(t.name);
    if (!drop && depth_ > 0) --depth_;
  } else if (!t.end && counted) {
    if (depth_ >= max_) {
      drop = true;
      noteDrop(t.name);
    } else {
      ++depth_;
    }
  }
  if (!t.end && (traits & kRawText)) next = rawTextEnd(next, end_, t.name);
  next_ = next;
  return drop ? t.length : 0;
}

namespace {

size_t scan(const std::string& in, size_t maxDepth, std::string* out) {
  const char* begin = in.data();
  const char* end = begin + in.size();
  const char* copied = begin;
  NestingBound bound(begin, end, maxDepth);
  for (const char* p = begin; p < end && (p = static_cast<const char*>(std::memchr(p, '<', end - p)));) {
    size_t drop = bound.at(p);
    if (drop && out) {
      out->append(copied, p - copied);
      copied = p + drop;
    }
    p = bound.resumeAt();
  }
  if (out) out->append(copied, end - copied);
  return bound.dropped();
}

}  // namespace
size_t boundNesting(std::string* html, size_t maxDepth) {
  if (scan(*html, maxDepth, nullptr) == 0) return 0;
  std::string out;
  out.reserve(html->size());
  size_t dropped = scan(*html, maxDepth, &out);
  html->swap(out);
  return dropped;
}
