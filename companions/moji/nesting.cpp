// A rough tag scan that counts open elements. Tags that the parser closes
// by itself (p, li, td, option, a ...) and void tags are not counted, so
// the count never runs ahead of the real depth on ordinary pages.
#include "companions/moji/nesting.h"

#include <strings.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct Tag {
  bool end = false;
  bool selfClosing = false;
  std::string name;   // lower case
  size_t length = 0;  // bytes from '<' through '>'
};

// Reads the tag at s[0] == '<'; false when it is no tag.
bool readTag(const char* s, const char* end, Tag* t) {
  const char* p = s + 1;
  t->end = p < end && *p == '/';
  if (t->end) ++p;
  t->name.clear();
  while (p < end && isAlnum(*p)) {
    t->name.push_back(static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p));
    ++p;
  }
  if (t->name.empty() || !(t->name[0] >= 'a' && t->name[0] <= 'z')) return false;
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

// Where the text of a raw-text element ends (its end tag, or the end).
const char* rawTextEnd(const char* p, const char* end, const std::string& name) {
  for (; (p = static_cast<const char*>(std::memchr(p, '<', end - p))); ++p) {
    if (p + 2 + name.size() > end || p[1] != '/') continue;
    if (strncasecmp(p + 2, name.c_str(), name.size()) == 0) return p;
  }
  return end;
}

struct Counter {
  size_t depth = 0, dropped = 0;
  std::vector<std::pair<std::string, size_t>> pending;  // end tags still to drop

  bool dropEnd(const std::string& name) {
    for (auto& p : pending)
      if (p.first == name && p.second > 0) {
        --p.second;
        return true;
      }
    return false;
  }
  void noteDrop(const std::string& name) {
    ++dropped;
    for (auto& p : pending)
      if (p.first == name) return void(++p.second);
    pending.emplace_back(name, 1);
  }
};

// One pass; copies into out only when out is given.
size_t scan(const std::string& in, size_t maxDepth, std::string* out) {
  const char* begin = in.data();
  const char* end = begin + in.size();
  const char* copied = begin;
  Counter c;
  Tag t;
  for (const char* p = begin; p < end && (p = static_cast<const char*>(std::memchr(p, '<', end - p)));) {
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      const char* e = static_cast<const char*>(memmem(p + 4, end - p - 4, "-->", 3));
      p = e ? e + 3 : end;
      continue;
    }
    if (!readTag(p, end, &t)) { ++p; continue; }
    const char* next = p + t.length;
    bool counted = !inList(t.name, kUncounted, std::size(kUncounted)) && !t.selfClosing;
    bool drop = false;
    if (t.end && counted) {
      drop = c.dropEnd(t.name);
      if (!drop && c.depth > 0) --c.depth;
    } else if (!t.end && counted) {
      if (c.depth >= maxDepth) {
        drop = true;
        c.noteDrop(t.name);
      } else {
        ++c.depth;
      }
    }
    if (drop && out) {
      out->append(copied, p - copied);
      copied = next;
    }
    if (!t.end && inList(t.name, kRawText, std::size(kRawText))) next = rawTextEnd(next, end, t.name);
    p = next;
  }
  if (out) out->append(copied, end - copied);
  return c.dropped;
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
