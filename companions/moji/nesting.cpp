// A rough tag scan that counts open elements. Tags that the parser closes
// by itself (p, li, td, option, a ...) and void tags are not counted, so
// the count never runs ahead of the real depth on ordinary pages.
#include "companions/moji/nesting.h"

#include <strings.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"

namespace {

// string_view, so a look-up compares lengths before bytes.
constexpr std::string_view kUncounted[] = {
    "a", "area", "base", "basefont", "bgsound", "body", "br", "button", "caption", "col",
    "colgroup", "dd", "dt", "embed", "form", "frame", "head", "hr", "html", "img", "input",
    "keygen", "li", "link", "meta", "nobr", "option", "optgroup", "p", "param", "rb", "rp",
    "rt", "rtc", "source", "tbody", "td", "tfoot", "th", "thead", "tr", "track", "wbr"};

// Elements whose content is text up to their end tag.
constexpr std::string_view kRawText[] = {"script", "style", "textarea", "title", "xmp", "iframe",
                                "noembed", "noframes", "plaintext"};

bool inList(std::string_view name, const std::string_view* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (name == list[i]) return true;
  return false;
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
  t->name.clear();
  while (p < end && isAlnum(*p)) {
    t->name.push_back(asciiLower(*p));
    ++p;
  }
  if (t->name.empty() || !isAsciiLetter(t->name[0])) return false;
  char quote = 0;
  for (; p < end; ++p) {
    if (quote) { if (*p == quote) quote = 0; continue; }
    if (*p == '"' || *p == '\'') { if (p[-1] == '=' || p[-1] == ' ') quote = *p; continue; }
    if (*p == '>') break;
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
  bool counted = !inList(t.name, kUncounted, std::size(kUncounted)) && !t.selfClosing;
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
  if (!t.end && inList(t.name, kRawText, std::size(kRawText))) next = rawTextEnd(next, end_, t.name);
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
