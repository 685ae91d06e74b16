// The resolution of relative links. A link is taken apart whole, however
// long: its bytes are read as the browser would read
// them (see CleanReader). A plain link is used where it stands and a short
// one is cleaned into a block on the stack; a long one is cleaned afresh
// each time it is read, so a link of any size costs no memory.
#include "common/link_resolution.h"

#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/url_split.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned long kLastCodePoint = 0x10FFFF;
constexpr size_t kToTheEnd = size_t(-1);
// Cleaned bytes are copied out in pieces of this size.
constexpr size_t kCopyPiece = 256;

void writeBytes(OutputBuffer* out, const char* from, size_t count) {
  outputAppend(out, from, count);
}

// The URL standard drops these anywhere in a link.
bool isDropped(unsigned c) { return c == '\t' || c == '\r' || c == '\n'; }
bool isControl(unsigned c) { return c < 0x20 || c == 0x7F; }
int digitValue(unsigned char c, int radix) {
  if (radix == 16) return hexValue(c);
  return isAsciiDigit(c) ? c - '0' : -1;
}

struct NamedReference {
  const char* name;  // after the '&', with its ';'
  size_t length;
  char byte;
};
constexpr NamedReference kNamedReferences[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''},
};

// The length of the reference at p (its '&' included) with its code point
// in *code, or 0 when the bytes are none that a link decodes.
size_t referenceAt(const unsigned char* p, const unsigned char* end, unsigned long* code) {
  const unsigned char* q = p + 1;
  size_t left = size_t(end - q);
  for (const NamedReference& named : kNamedReferences) {
    if (left >= named.length && memcmp(q, named.name, named.length) == 0) {
      *code = static_cast<unsigned char>(named.byte);
      return 1 + named.length;
    }
  }
  if (left < 3 || *q != '#') return 0;
  ++q;
  int radix = 10;
  if (*q == 'x' || *q == 'X') {
    radix = 16;
    ++q;
  }
  const unsigned char* digits = q;
  unsigned long value = 0;
  for (int d; q < end && (d = digitValue(*q, radix)) >= 0; ++q)
    if (value <= kLastCodePoint) value = value * unsigned(radix) + unsigned(d);
  if (q == digits || q == end || *q != ';') return 0;
  // Not a character: the reference is left as it is written.
  if (value > kLastCodePoint || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return size_t(q + 1 - p);
}

// Bytes a link cannot keep as they are: a reference may start at '&'.
struct CleaningTable {
  bool of[256] = {};
  constexpr CleaningTable() {
    for (int c = 0; c < 0x20; ++c) of[c] = true;
    of[0x7F] = true;
    of[static_cast<unsigned char>('&')] = true;
  }
};
constexpr CleaningTable kNeedsCleaning;

// One piece of the value as the browser reads it: the byte at p, or the
// reference it starts. Its bytes go to out (at most kMostPieceBytes; none
// for a dropped one); returns the bytes of the value it took.
constexpr unsigned kMostPieceBytes = 12;  // four UTF-8 bytes, each "%XX"

void putEncoded(unsigned char* out, unsigned* count, unsigned char byte) {
  *count += unsigned(percentEscape(byte, reinterpret_cast<char*>(out + *count)));
}

void putUtf8(unsigned char* out, unsigned* count, unsigned long code) {
  unsigned char bytes[4];
  int n = 0;
  if (code < 0x800) {
    bytes[n++] = static_cast<unsigned char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    bytes[n++] = static_cast<unsigned char>(0xE0 | (code >> 12));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    bytes[n++] = static_cast<unsigned char>(0xF0 | (code >> 18));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  }
  bytes[n++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  for (int i = 0; i < n; ++i) putEncoded(out, count, bytes[i]);
}

size_t cleanPiece(const unsigned char* p, const unsigned char* end, unsigned char* out,
                  unsigned* count) {
  *count = 0;
  unsigned c = *p;
  unsigned long code = c;
  size_t length = c == '&' ? referenceAt(p, end, &code) : 0;
  if (length == 0) length = 1;  // the page's own byte, Shift_JIS ones too
  else if (code >= 0x80) putUtf8(out, count, code);
  if (code >= 0x80 || isDropped(unsigned(code))) return length;
  if (isControl(unsigned(code)))
    putEncoded(out, count, static_cast<unsigned char>(code));
  else
    out[(*count)++] = static_cast<unsigned char>(code);
  return length;
}

// A link value as the browser reads it, byte by byte: references
// decoded, tab, CR and LF dropped, a control byte or a character beyond
// ASCII percent-encoded.
struct CleanReader {
  const unsigned char* at;
  const unsigned char* end;
  bool plain;  // nothing to decode, drop or encode: the raw bytes are the value
  unsigned char held[kMostPieceBytes];  // what one piece became
  unsigned heldAt;
  unsigned heldCount;
};

int nextCleanedByte(CleanReader* r) {
  if (r->heldAt < r->heldCount) return r->held[r->heldAt++];
  while (r->at < r->end) {
    unsigned c = *r->at;
    if (!kNeedsCleaning.of[c]) {
      ++r->at;
      return int(c);
    }
    r->at += cleanPiece(r->at, r->end, r->held, &r->heldCount);
    if (r->heldCount > 0) {
      r->heldAt = 1;
      return r->held[0];
    }
  }
  return -1;
}

// The next byte of the value, or -1 at its end.
inline int nextByte(CleanReader* r) {
  if (r->plain) return r->at < r->end ? *r->at++ : -1;
  return nextCleanedByte(r);
}

// Most links need nothing done: they are then used as they stand.
bool isPlain(const char* value, size_t length) {
  auto* p = reinterpret_cast<const unsigned char*>(value);
  size_t i = 0;
#ifdef __SSE2__
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i amp = _mm_set1_epi8('&');
  for (; i + 16 <= length; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk);
    __m128i hits = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(chunk, del),
                                                      _mm_cmpeq_epi8(chunk, amp)));
    if (_mm_movemask_epi8(hits)) return false;
  }
#endif
  bool needs = false;
  for (; i < length; ++i) needs |= kNeedsCleaning.of[p[i]];
  return !needs;
}

struct Value {
  const char* raw;
  size_t rawLength;
  bool plain;
};

// A short link that needs cleaning is cleaned once into room (of
// kCleanRoom bytes); a longer one is cleaned each time it is read.
constexpr size_t kCleanRoom = 768;
constexpr size_t kMostBytesPerByte = 3;  // a control byte becomes "%1B"
static_assert(kCleanRoom % kMostBytesPerByte == 0);

Value valueOf(const char* raw, size_t length, char* room) {
  Value v{raw, length, isPlain(raw, length)};
  if (v.plain || length > kCleanRoom / kMostBytesPerByte) return v;
  auto* p = reinterpret_cast<const unsigned char*>(raw);
  const unsigned char* end = p + length;
  auto* out = reinterpret_cast<unsigned char*>(room);
  size_t used = 0;
  while (p < end) {
    if (!kNeedsCleaning.of[*p]) {
      out[used++] = *p++;
      continue;
    }
    unsigned count = 0;
    p += cleanPiece(p, end, out + used, &count);
    used += count;
  }
  return Value{room, used, true};
}

// A reader placed at byte offset of the value as read.
CleanReader readerAt(const Value& v, size_t offset) {
  auto* raw = reinterpret_cast<const unsigned char*>(v.raw);
  CleanReader r{raw, raw + v.rawLength, v.plain, {}, 0, 0};
  if (v.plain) {
    r.at += offset < v.rawLength ? offset : v.rawLength;
    return r;
  }
  for (size_t i = 0; i < offset && nextByte(&r) >= 0; ++i) {
  }
  return r;
}

void copyValue(const Value& v, size_t from, size_t to, OutputBuffer* out) {
  if (to <= from) return;
  if (v.plain) {
    writeBytes(out, v.raw + from, to - from);
    return;
  }
  CleanReader r = readerAt(v, from);
  char piece[kCopyPiece];
  size_t filled = 0;
  for (size_t i = from; i < to; ++i) {
    int c = nextByte(&r);
    if (c < 0) break;
    piece[filled++] = char(c);
    if (filled == sizeof piece) {
      writeBytes(out, piece, filled);
      filled = 0;
    }
  }
  writeBytes(out, piece, filled);
}

// One byte ahead, for the parts of a link that are read in order.
struct Cursor {
  CleanReader reader;
  size_t at;     // offset of current
  size_t limit;  // the end of what is read
  int current;   // -1 at the limit (byte 255 to the ASCII tests: no letter or digit)
};

Cursor cursorAt(const Value& v, size_t from, size_t limit) {
  Cursor c{readerAt(v, from), from, limit, -1};
  if (from < limit) c.current = nextByte(&c.reader);
  return c;
}

void advance(Cursor* c) {
  if (c->current < 0) return;
  ++c->at;
  c->current = c->at < c->limit ? nextByte(&c->reader) : -1;
}

// The same over a plain value, straight from its bytes.
struct PlainCursor {
  const unsigned char* bytes;
  size_t at;
  size_t limit;
  int current;
};

PlainCursor plainCursorAt(const Value& v, size_t from, size_t limit) {
  size_t end = limit < v.rawLength ? limit : v.rawLength;
  auto* bytes = reinterpret_cast<const unsigned char*>(v.raw);
  return PlainCursor{bytes, from, end, from < end ? bytes[from] : -1};
}

void advance(PlainCursor* c) {
  if (c->current < 0) return;
  ++c->at;
  c->current = c->at < c->limit ? c->bytes[c->at] : -1;
}

// Runs read with a cursor at from, of the kind the value needs.
template <typename Read>
auto withCursor(const Value& v, size_t from, size_t limit, Read read) {
  if (v.plain) return read(plainCursorAt(v, from, limit));
  return read(cursorAt(v, from, limit));
}

template <typename C>
void skipSpaces(C* c) {
  while (c->current == ' ') advance(c);
}

// Where a link lies in the value: [start, linkEnd) the link without its
// fragment, [fragment, end) the fragment, empty when there is none.
struct Span {
  size_t start;
  size_t linkEnd;
  size_t fragment;
  size_t end;
};

Span spanOfPlain(const Value& v, size_t from, size_t to) {
  const char* p = v.raw;
  size_t end = to < v.rawLength ? to : v.rawLength;
  while (from < end && p[from] == ' ') ++from;
  while (end > from && p[end - 1] == ' ') --end;
  const void* hash = memchr(p + from, '#', end - from);
  if (!hash) return Span{from, end, end, end};
  size_t at = size_t(static_cast<const char*>(hash) - p);
  return Span{from, at, at + 1, end};
}

// Leading and trailing blanks are not part of the link.
Span spanOf(const Value& v, size_t from, size_t to) {
  if (v.plain) return spanOfPlain(v, from, to);
  Cursor c = cursorAt(v, from, to);
  size_t start = kToTheEnd, end = from, hash = kToTheEnd;
  for (; c.current >= 0; advance(&c)) {
    if (c.current == ' ') continue;
    if (start == kToTheEnd) start = c.at;
    if (c.current == '#' && hash == kToTheEnd) hash = c.at;
    end = c.at + 1;
  }
  if (start == kToTheEnd) return Span{end, end, end, end};
  if (hash == kToTheEnd) return Span{start, end, end, end};
  return Span{start, hash, hash + 1, end};
}

// A scheme is a letter and then letters, digits, "+", "-" or ".", ended
// by a colon; its length, or 0 when the link has none.
size_t schemeLength(const Value& v, size_t from, size_t to) {
  return withCursor(v, from, to, [from](auto c) -> size_t {
    for (; c.current >= 0; advance(&c)) {
      int b = c.current;
      if (b == ':') return c.at - from;
      bool first = c.at == from;
      if (!isAsciiLetter(b) && (first || !(isAsciiDigit(b) || b == '+' || b == '-' || b == '.')))
        return 0;
    }
    return 0;
  });
}

// The first three bytes of the link, -1 for those it does not have.
struct Head {
  int b[3];
};

Head headOf(const Value& v, size_t from, size_t to) {
  return withCursor(v, from, to, [](auto c) {
    Head h{{-1, -1, -1}};
    for (int i = 0; i < 3 && c.current >= 0; ++i, advance(&c)) h.b[i] = c.current;
    return h;
  });
}

// Leading "../" (one level each) and "./" pieces; returns the bytes taken.
size_t stripDotPieces(const Value& v, size_t from, size_t to, int* levels) {
  return withCursor(v, from, to, [levels](auto c) -> size_t {
    // Pieces hold only '.' and '/': the run of those bytes is all they need.
    char run[3];
    size_t taken = 0;
    for (;;) {
      auto look = c;
      int have = 0;
      for (; have < 3 && (look.current == '.' || look.current == '/'); ++have, advance(&look))
        run[have] = char(look.current);
      size_t piece = 0;
      if (have >= 3 && memcmp(run, "../", 3) == 0) {
        piece = 3;
        ++*levels;
      } else if (have >= 2 && memcmp(run, "./", 2) == 0) {
        piece = 2;
      }
      if (piece == 0) return taken;
      for (size_t i = 0; i < piece; ++i) advance(&c);
      taken += piece;
    }
  });
}

void writePage(const BaseUrl* base, OutputBuffer* out) {
  writeBytes(out, base->path, base->pathLength);
  writeBytes(out, base->query, base->queryLength);
}

// A link without a scheme or an authority of its own, after the base's.
void writeRelative(const BaseUrl* base, OutputBuffer* out, const Value& v, size_t from,
                   size_t to, const Head& head) {
  writeBytes(out, "//", 2);
  writeBytes(out, base->authority, base->authorityLength);
  // Nothing but a fragment, or nothing at all: the page itself.
  if (from == to) {
    writePage(base, out);
    return;
  }
  if (head.b[0] == '?') {
    writeBytes(out, base->path, base->pathLength);
    copyValue(v, from, to, out);
    return;
  }
  // A bare "//" names no host: it is a relative path.
  bool bareSlashes = to - from == 2 && head.b[1] == '/';
  if (head.b[0] == '/' && !bareSlashes) {
    copyValue(v, from, to, out);
    return;
  }
  int levels = 0;
  size_t stripped = stripDotPieces(v, from, to, &levels);
  size_t keep = parentPathLength(base->directory, base->directoryLength, levels);
  writeBytes(out, base->directory, keep);
  copyValue(v, from + stripped, to, out);
}

// "scheme rest" of the link [from, to), without a line end.
void writeResolved(const BaseUrl* base, OutputBuffer* out, const Value& v, size_t from,
                   size_t to) {
  size_t scheme = schemeLength(v, from, to);
  if (scheme > 0) {
    copyValue(v, from, from + scheme, out);
    writeBytes(out, " ", 1);
    copyValue(v, from + scheme + 1, to, out);
    return;
  }
  writeBytes(out, base->scheme, base->schemeLength);
  writeBytes(out, " ", 1);
  Head head = headOf(v, from, to);
  bool netPath = head.b[0] == '/' && head.b[1] == '/' && head.b[2] >= 0 && head.b[2] != '/';
  if (netPath)
    copyValue(v, from, to, out);
  else
    writeRelative(base, out, v, from, to, head);
}

void writeParts(const BaseUrl* base, OutputBuffer* link, OutputBuffer* fragment, const Value& v,
                const Span& span) {
  writeResolved(base, link, v, span.start, span.linkEnd);
  if (fragment) copyValue(v, span.fragment, span.end, fragment);
}

// The URL of a refresh's content, as the HTML standard parses it: a time,
// a ';' or ',', then "url=" (optional) and the URL, perhaps in quotes.
// False when the content is no refresh or names no URL.
bool refreshUrlOf(const Value& v, size_t* from, size_t* to) {
  return withCursor(v, 0, kToTheEnd, [from, to](auto c) {
    skipSpaces(&c);
    bool timed = isAsciiDigit(c.current);
    while (isAsciiDigit(c.current)) advance(&c);
    if (!timed && c.current != '.') return false;
    while (isAsciiDigit(c.current) || c.current == '.') advance(&c);
    if (c.current < 0) return false;
    if (c.current != ';' && c.current != ',' && c.current != ' ') return false;
    skipSpaces(&c);
    if (c.current == ';' || c.current == ',') advance(&c);
    skipSpaces(&c);
    if (c.current < 0) return false;
    *from = c.at;
    bool quotesMayFollow = true;
    if (c.current == 'U' || c.current == 'u') {
      advance(&c);
      quotesMayFollow = false;
      if (c.current == 'R' || c.current == 'r') {
        advance(&c);
        if (c.current == 'L' || c.current == 'l') {
          advance(&c);
          skipSpaces(&c);
          if (c.current == '=') {
            advance(&c);
            skipSpaces(&c);
            quotesMayFollow = true;
          }
        }
      }
    }
    int quote = 0;
    if (quotesMayFollow) {
      if (c.current == '"' || c.current == '\'') {
        quote = c.current;
        advance(&c);
      }
      *from = c.at;
    }
    while (c.current >= 0 && !(quote && c.current == quote)) advance(&c);
    *to = c.at;
    return true;
  });
}

// The bytes up to the last slash: what the progress line shows.
size_t shownLengthOf(const char* url, const UrlParts& parts) {
  size_t whole = strlen(url);
  if (parts.pathLength <= 0) return whole;
  const char* last = strrchr(parts.path, '/');
  return last ? size_t(last + 1 - url) : whole;
}

const char* lastSlash(const char* from, size_t length) {
  for (size_t i = length; i > 0; --i)
    if (from[i - 1] == '/') return from + i - 1;
  return nullptr;
}

}  // namespace

void initBaseUrl(BaseUrl* base) {
  *base = BaseUrl{"", 0, "http", 4, "host", 4, "/", 1, "/", 1, "", 0};
}

void setBaseUrl(BaseUrl* base, const char* url) {
  UrlParts parts;
  splitUrl(url, &parts);
  base->text = url;
  base->shownLength = shownLengthOf(url, parts);
  if (parts.schemeLength > 0) {
    base->scheme = parts.scheme;
    base->schemeLength = size_t(parts.schemeLength);
  }
  const char* authority = parts.authority ? parts.authority : "";
  size_t authorityLength = size_t(parts.authorityLength);
  const char* path = parts.path;
  size_t pathLength = size_t(parts.pathLength);
  const char* pathEnd = path + pathLength;  // the fragment starts here
  // A query may follow the host at once; what follows it is query too.
  const char* query = static_cast<const char*>(memchr(authority, '?', authorityLength));
  if (query) {
    authorityLength = size_t(query - authority);
    pathLength = 0;
  } else {
    query = static_cast<const char*>(memchr(path, '?', pathLength));
    if (query) pathLength = size_t(query - path);
  }
  base->authority = authority;
  base->authorityLength = authorityLength;
  base->query = query ? query : "";
  base->queryLength = query ? size_t(pathEnd - query) : 0;
  // A path without any slash leaves the directory as it was.
  if (const char* slash = lastSlash(path, pathLength)) {
    base->directory = path;
    base->directoryLength = size_t(slash + 1 - path);
  }
  base->path = pathLength > 0 ? path : base->directory;
  base->pathLength = pathLength > 0 ? pathLength : base->directoryLength;
}

size_t parentPathLength(const char* directory, size_t length, int levels) {
  if (length == 0) return 0;
  size_t end = length - 1;
  for (int i = 0; i < levels; ++i) {
    size_t at = end;
    while (at > 0 && directory[at - 1] != '/') --at;
    if (at == 0) break;
    end = at - 1;
  }
  return end + 1;
}

void appendResolvedLink(const BaseUrl* base, OutputBuffer* link, OutputBuffer* fragment,
                        const char* value, size_t length) {
  char room[kCleanRoom];
  Value v = valueOf(value, length, room);
  writeParts(base, link, fragment, v, spanOf(v, 0, kToTheEnd));
}

bool appendResolvedRefresh(const BaseUrl* base, OutputBuffer* link, OutputBuffer* fragment,
                           const char* content, size_t length) {
  char room[kCleanRoom];
  Value v = valueOf(content, length, room);
  size_t from = 0, to = 0;
  if (!refreshUrlOf(v, &from, &to)) return false;
  Span span = spanOf(v, from, to);
  if (span.start == span.end) return false;
  writeParts(base, link, fragment, v, span);
  return true;
}

char* resolveLink(const BaseUrl* base, const char* value, size_t length) {
  char room[kCleanRoom];
  Value v = valueOf(value, length, room);
  Span span = spanOf(v, 0, kToTheEnd);
  OutputBuffer out;
  outputOpen(&out, -1, 0);
  writeResolved(base, &out, v, span.start, span.linkEnd);
  writeBytes(&out, "", 1);
  if (out.failed) {
    outputRelease(&out);
    return nullptr;
  }
  // Every resolved link has a scheme, ended by the first space.
  char* url = out.data;
  *strchr(url, ' ') = ':';
  return url;
}
