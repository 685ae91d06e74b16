// The tag scanner. Every state stops at the end mark, found once before
// the scan, so no step ever reads past it. Plain text between tags is
// passed over 16 bytes at a time and copied in whole stretches.
#include "tagsift/tag_scanner.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/bytes.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// kStop: what ends an unquoted value (white space too) or needs a look.
enum : unsigned char { kWhite = 1, kName = 2, kStop = 4 };

struct CharClasses {
  unsigned char of[256] = {};
  constexpr CharClasses() {
    for (unsigned char c : {' ', '\t', '\r', '\n'}) of[c] = kWhite;
    for (int c = '0'; c <= '9'; ++c) of[c] = kName;
    for (int c = 0x41; c <= 0x7E; ++c) of[c] = kName;
    for (unsigned char c : {(unsigned char)'>', kEsc, kEndMark}) of[c] = kStop;
  }
};
constexpr CharClasses kClasses;

unsigned char classOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
bool isWhiteByte(char c) { return classOf(c) == kWhite; }
bool isNameByte(char c) { return classOf(c) == kName; }

struct TagInfo {
  TagKind kind;
  const char* name;
  const char* linkAttribute;
};
// Indexed by TagKind (checked below). META's link is found by two
// attributes of its own; TITLE and TEXTAREA have none.
constexpr TagInfo kTags[] = {
    {kTagOther, "", ""},        {kTagA, "a", "href"},       {kTagImg, "img", "src"},
    {kTagFrame, "frame", "src"}, {kTagArea, "area", "href"}, {kTagBase, "base", "href"},
    {kTagMeta, "meta", ""},     {kTagTitle, "title", ""},   {kTagTextarea, "textarea", ""},
    {kTagIframe, "iframe", "src"},
};

constexpr bool rowsInKindOrder() {
  int i = 0;
  for (const TagInfo& t : kTags)
    if (t.kind != i++) return false;
  return true;
}
static_assert(rowsInKindOrder(), "row i describes tag kind i");

bool equalsIgnoringCase(const char* bytes, size_t length, const char* lower) {
  for (size_t i = 0; i < length; ++i) {
    if (lower[i] == '\0' || asciiLower(bytes[i]) != lower[i]) return false;
  }
  return lower[length] == '\0';
}

constexpr int kDigitsEnd = 20;  // a 64-bit count has at most 20 digits

struct Scanner {
  char* copied;  // first byte not yet in the marked page
  char* end;     // the end mark
  char* nextEsc; // the first ESC at or after the scan position, or end
  uint64_t linkNumber;
  char digits[kDigitsEnd];  // linkNumber in decimal: digits[firstDigit..]
  int firstDigit;
  BaseUrl base;
  char* baseText;  // the URL of the page's BASE, once one is taken
  bool baseTaken;
  OutputBuffer* page;
  LinkOutputs outputs;
};

// A stretch of the text; null when the attribute was not met.
struct Stretch {
  const char* at;
  size_t length;
};

struct Tag {
  TagKind kind;
  bool linkWritten;
  Stretch httpEquiv;  // META only
  Stretch content;
};

void copyThrough(Scanner* s, char* position) {
  outputAppend(s->page, s->copied, size_t(position - s->copied));
  s->copied = position;
}

// The link number in decimal, counted up in place: no division per mark.
void countUp(Scanner* s) {
  ++s->linkNumber;
  int i = kDigitsEnd - 1;
  while (i >= s->firstDigit && s->digits[i] == '9') s->digits[i--] = '0';
  if (i < s->firstDigit)
    s->digits[--s->firstDigit] = '1';
  else
    ++s->digits[i];
}

void writeMark(Scanner* s, TagKind kind) {
  char mark[kDigitsEnd + 8];
  size_t at = 0;
  mark[at++] = kind == kTagImg ? '[' : '#';
  size_t digitCount = size_t(kDigitsEnd - s->firstDigit);
  memcpy(mark + at, s->digits + s->firstDigit, digitCount);
  at += digitCount;
  if (kind == kTagImg) {
    mark[at++] = ']';
  } else {
    memcpy(mark + at, "&gt;", 4);
    at += 4;
  }
  outputAppend(s->page, mark, at);
  countUp(s);
}

// Reads of p[1] and p[2] stop at the end mark, which matches neither.
bool atJisRun(const char* p) { return p[0] == kEsc && p[1] == '$' && p[2] == 'B'; }

bool atCommentOpen(const char* p) { return p[1] == '!' && p[2] == '-' && p[3] == '-'; }

// ESC $ B up to and including the next ESC and the two bytes after it.
char* skipJisRun(Scanner* s, char* p) {
  char* from = p + 3;
  void* esc = memchr(from, kEsc, size_t(s->end - from));
  if (!esc) return s->end;
  char* after = static_cast<char*>(esc) + 3;
  return after < s->end ? after : s->end;
}

// The search for "-->" starts at the first hyphen, so "<!-->" is whole.
char* skipComment(Scanner* s, char* p) {
  char* q = p + 2;
  while (q < s->end) {
    if (q[0] == '-' && q[1] == '-' && q[2] == '>') return q + 3;
    q = atJisRun(q) ? skipJisRun(s, q) : q + 1;
  }
  return s->end;
}

char* skipWhiteBytes(char* p) {
  while (isWhiteByte(*p)) ++p;
  return p;
}

// META's attribute names ("http-equiv") may hold hyphens.
char* skipName(char* p, bool hyphens) {
  while (isNameByte(*p) || (hyphens && *p == '-')) ++p;
  return p;
}

char* findEsc(Scanner* s, char* p) {
  void* esc = memchr(p, kEsc, size_t(s->end - p));
  return esc ? static_cast<char*>(esc) : s->end;
}

// The scan only moves forward, so one search serves many steps.
char* nextEscFrom(Scanner* s, char* p) {
  if (s->nextEsc < p) s->nextEsc = findEsc(s, p);
  return s->nextEsc;
}

#ifdef __SSE2__
// Bytes equal to any of the wanted ones in the 16 at p, as a bit mask.
template <typename... Bytes>
unsigned matchMask(const char* p, Bytes... wanted) {
  __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hits = _mm_setzero_si128();
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(wanted)))), ...);
  return unsigned(_mm_movemask_epi8(hits));
}
#endif

// Tags come every few dozen bytes, too close for a library search to pay
// for its call; a long stretch of text goes to memchr after a few steps.
constexpr int kInlineSteps = 4;

char* findByte(char* p, char* limit, char c) {
#ifdef __SSE2__
  for (int step = 0; step < kInlineSteps && limit - p >= 16; ++step, p += 16)
    if (unsigned mask = matchMask(p, c)) return p + __builtin_ctz(mask);
#endif
  void* found = memchr(p, c, size_t(limit - p));
  return found ? static_cast<char*>(found) : limit;
}

bool holdsLineBreak(const char* p, size_t length) {
  const char* limit = p + length;
#ifdef __SSE2__
  for (; limit - p >= 16; p += 16)
    if (matchMask(p, '\r', '\n')) return true;
#endif
  for (; p < limit; ++p)
    if (*p == '\r' || *p == '\n') return true;
  return false;
}

// The closing quote, unless a JIS run hides it: then the next one after.
char* quotedValueEnd(Scanner* s, char* p, char quote) {
  for (;;) {
    char* q = findByte(p, s->end, quote);
    char* esc = nextEscFrom(s, p);
    if (esc >= q) return q;
    p = atJisRun(esc) ? skipJisRun(s, esc) : esc + 1;
  }
}

// Up to white space or '>'; the first 0x1A met is the end mark.
char* unquotedValueEnd(Scanner* s, char* p) {
  for (;;) {
    while (!(classOf(*p) & (kWhite | kStop))) ++p;
    if (p == s->end || *p != char(kEsc)) return p;
    p = atJisRun(p) ? skipJisRun(s, p) : p + 1;
  }
}

void writeLink(Scanner* s, char* value, char* valueEnd) {
  size_t length = size_t(valueEnd - value);
  // The link line drops line breaks, so it is written first; the marked
  // page shows them as '_'. Looked for before anything is written: a page
  // that is not written to stays shared with the file's cache.
  writeLinkLine(&s->base, s->outputs, value, length);
  if (holdsLineBreak(value, length))
    for (size_t i = 0; i < length; ++i)
      if (value[i] == '\r' || value[i] == '\n') value[i] = '_';
}

// The first BASE with an HREF: the links after it resolve against it,
// itself resolved against the base it replaces.
void takeBase(Scanner* s, const char* value, const char* valueEnd) {
  s->baseTaken = true;
  char* url = resolveLink(&s->base, value, size_t(valueEnd - value));
  if (!url) return;  // without memory the links keep the old base
  initBaseUrl(&s->base);
  setBaseUrl(&s->base, url);
  s->baseText = url;
}

void noteMetaAttribute(Tag* tag, const char* name, size_t nameLength, Stretch value) {
  if (!tag->httpEquiv.at && equalsIgnoringCase(name, nameLength, "http-equiv"))
    tag->httpEquiv = value;
  else if (!tag->content.at && equalsIgnoringCase(name, nameLength, "content"))
    tag->content = value;
}

// A refresh with a URL is a link like any other.
void writeRefresh(Scanner* s, Tag* tag) {
  if (!tag->httpEquiv.at || !tag->content.at) return;
  if (!equalsIgnoringCase(tag->httpEquiv.at, tag->httpEquiv.length, "refresh")) return;
  tag->linkWritten =
      writeRefreshLine(&s->base, s->outputs, tag->content.at, tag->content.length);
}

// Entered at the first byte of the name; returns where the attribute loop
// goes on. Only a link attribute with a value (possibly empty) gives the
// tag its link: a bare HREF gives nothing.
char* scanAttribute(Scanner* s, Tag* tag, char* p) {
  char* name = p;
  p = skipName(p, tag->kind == kTagMeta);
  size_t nameLength = size_t(p - name);
  const char* linkAttribute = kTags[tag->kind].linkAttribute;
  bool isLink = !tag->linkWritten && *linkAttribute &&
                equalsIgnoringCase(name, nameLength, linkAttribute);
  p = skipWhiteBytes(p);
  if (*p != '=') return p;
  p = skipWhiteBytes(p + 1);
  char* value = p;
  char* valueEnd = p;
  char* next = p;
  if (*p == '"' || *p == '\'') {
    value = p + 1;
    valueEnd = quotedValueEnd(s, value, *p);
    next = valueEnd < s->end ? valueEnd + 1 : s->end;
  } else if (*p != '>') {
    valueEnd = next = unquotedValueEnd(s, p);
  }
  if (tag->kind == kTagMeta) {
    noteMetaAttribute(tag, name, nameLength, Stretch{value, size_t(valueEnd - value)});
  } else if (tag->kind == kTagBase) {
    if (isLink && !s->baseTaken) takeBase(s, value, valueEnd);
  } else if (isLink) {
    writeLink(s, value, valueEnd);
    tag->linkWritten = true;
  }
  return next;
}

bool endsTagName(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

// The '<' of the "</name" that ends a TITLE's or TEXTAREA's text, else the
// end mark: the parser reads everything before it as text (comments
// included), so no tag there is a link. A JIS run may hold the bytes of
// "</" and is passed over whole. The end mark matches no byte compared,
// so no read passes it.
char* skipText(Scanner* s, char* p, const char* name) {
  size_t length = strlen(name);
  for (;;) {
    char* q = findByte(p, nextEscFrom(s, p), '<');
    if (q == s->end) return q;
    if (*q != '<') {
      p = atJisRun(q) ? skipJisRun(s, q) : q + 1;
      continue;
    }
    if (q[1] == '/' && equalsIgnoringCase(q + 2, length, name) && endsTagName(q[2 + length]))
      return q;
    p = q + 1;
  }
}

// Entered at '<'; returns the byte the main loop takes next.
// The text before the tag is copied only when a mark must follow it, so
// the marked page is written in long stretches from mark to mark.
char* scanTag(Scanner* s, char* p) {
  char* start = p;
  Tag tag{kTagOther, false, {}, {}};
  p = skipWhiteBytes(p + 1);
  if (!isNameByte(*p)) return p;
  char* name = p;
  p = skipName(p, false);
  tag.kind = tagKindOf(name, size_t(p - name));
  for (;;) {
    p = skipWhiteBytes(p);
    if (isNameByte(*p)) {
      p = scanAttribute(s, &tag, p);
      continue;
    }
    if (*p == '>') ++p;
    break;
  }
  if (tag.kind == kTagMeta) writeRefresh(s, &tag);
  if (tag.linkWritten) {
    copyThrough(s, start);
    writeMark(s, tag.kind);
  }
  // The text starts after the tag's '>'; the rest of a tag cut short holds
  // no link either.
  if (tag.kind == kTagTitle || tag.kind == kTagTextarea) return skipText(s, p, kTags[tag.kind].name);
  return p;
}

// The next '<' before nextEsc, else nextEsc itself.
char* findTagOrEsc(char* p, char* nextEsc) { return findByte(p, nextEsc, '<'); }

}  // namespace

TagKind tagKindOf(const char* name, size_t length) {
  // Most tags are none of these: their length or first letter tells.
  if (length == 0 || length > 8) return kTagOther;
  char first = asciiLower(name[0]);
  // Table tags start with 't' too: only the two lengths are looked at.
  if (first == 't') {
    if (length == 5 && equalsIgnoringCase(name, length, "title")) return kTagTitle;
    if (length == 8 && equalsIgnoringCase(name, length, "textarea")) return kTagTextarea;
    return kTagOther;
  }
  if (length > 6) return kTagOther;  // "iframe" is the longest of the rest
  if (first != 'a' && first != 'i' && first != 'f' && first != 'b' && first != 'm')
    return kTagOther;
  for (const TagInfo& t : kTags)
    if (t.kind != kTagOther && equalsIgnoringCase(name, length, t.name)) return t.kind;
  return kTagOther;
}

uint64_t scanHtml(char* text, size_t length, const BaseUrl* base, OutputBuffer* page,
                  OutputBuffer* links, OutputBuffer* fragments) {
  char* end = static_cast<char*>(memchr(text, kEndMark, length + 1));
  Scanner s{text, end, end, 0, {}, kDigitsEnd - 1, *base, nullptr, false, page, {links, fragments}};
  s.digits[kDigitsEnd - 1] = '0';
  s.nextEsc = findEsc(&s, text);
  char* p = text;
  for (;;) {
    p = findTagOrEsc(p, nextEscFrom(&s, p));
    if (p == end) break;
    if (*p == '<')
      p = atCommentOpen(p) ? skipComment(&s, p) : scanTag(&s, p);
    else
      p = atJisRun(p) ? skipJisRun(&s, p) : p + 1;
  }
  copyThrough(&s, end);
  free(s.baseText);
  return s.linkNumber;
}
