// Link list lines and the resolution of relative links. A link is taken
// apart whole, however long: its bytes are read as the browser would read
// them (see CleanReader) without ever being copied, so a link of any size
// costs no memory.
#include "tagsift/link_list.h"

#include <cstdlib>
#include <cstring>

#include "common/url_split.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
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
bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

int digitValue(unsigned char c, int radix) {
  if (isDigit(c)) return c - '0';
  if (radix == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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

// A link value as the browser reads it, byte by byte: references
// decoded, tab, CR and LF dropped, a control byte or a character beyond
// ASCII percent-encoded.
struct CleanReader {
  const unsigned char* at;
  const unsigned char* end;
  bool plain;  // nothing to decode, drop or encode: the raw bytes are the value
  unsigned char held[12];  // what one piece became, beyond its first byte
  unsigned heldAt;
  unsigned heldCount;
};

void holdEncoded(CleanReader* r, unsigned char byte) {
  r->held[r->heldCount++] = '%';
  r->held[r->heldCount++] = static_cast<unsigned char>(kHexDigits[byte >> 4]);
  r->held[r->heldCount++] = static_cast<unsigned char>(kHexDigits[byte & 0xF]);
}

void holdUtf8(CleanReader* r, unsigned long code) {
  unsigned char bytes[4];
  int count = 0;
  if (code < 0x800) {
    bytes[count++] = static_cast<unsigned char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    bytes[count++] = static_cast<unsigned char>(0xE0 | (code >> 12));
    bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    bytes[count++] = static_cast<unsigned char>(0xF0 | (code >> 18));
    bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    bytes[count++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  }
  bytes[count++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  for (int i = 0; i < count; ++i) holdEncoded(r, bytes[i]);
}

// The next byte of the value, or -1 at its end.
int nextByte(CleanReader* r) {
  if (r->heldAt < r->heldCount) return r->held[r->heldAt++];
  while (r->at < r->end) {
    unsigned c = *r->at++;
    if (r->plain) return int(c);
    if (isDropped(c)) continue;
    r->heldAt = 1;
    r->heldCount = 0;
    unsigned long code = 0;
    size_t length = c == '&' ? referenceAt(r->at - 1, r->end, &code) : 0;
    if (length == 0) {
      // The page's own bytes, Shift_JIS ones too, stay as they are.
      if (!isControl(c)) return int(c);
      holdEncoded(r, static_cast<unsigned char>(c));
      return r->held[0];
    }
    r->at += length - 1;
    if (code >= 0x80) {
      holdUtf8(r, code);
      return r->held[0];
    }
    if (isDropped(unsigned(code))) continue;
    if (!isControl(unsigned(code))) return int(code);
    holdEncoded(r, static_cast<unsigned char>(code));
    return r->held[0];
  }
  return -1;
}

// Most links need nothing done: they are then used as they stand.
bool isPlain(const char* value, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned c = static_cast<unsigned char>(value[i]);
    if (c == '&' || isControl(c)) return false;
  }
  return true;
}

struct Value {
  const char* raw;
  size_t rawLength;
  bool plain;
};

Value valueOf(const char* raw, size_t length) { return Value{raw, length, isPlain(raw, length)}; }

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
  int current;   // -1 at the limit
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

void skipSpaces(Cursor* c) {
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

// Leading and trailing blanks are not part of the link.
Span spanOf(const Value& v, size_t from, size_t to) {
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
  for (Cursor c = cursorAt(v, from, to); c.current >= 0; advance(&c)) {
    int b = c.current;
    if (b == ':') return c.at - from;
    bool first = c.at == from;
    if (!isAlpha(b) && (first || !(isDigit(b) || b == '+' || b == '-' || b == '.'))) return 0;
  }
  return 0;
}

// The first three bytes of the link, -1 for those it does not have.
struct Head {
  int b[3];
};

Head headOf(const Value& v, size_t from, size_t to) {
  Head h{{-1, -1, -1}};
  Cursor c = cursorAt(v, from, to);
  for (int i = 0; i < 3 && c.current >= 0; ++i, advance(&c)) h.b[i] = c.current;
  return h;
}

// Leading "../" (one level each) and "./" pieces; returns the bytes taken.
size_t stripDotPieces(const Value& v, size_t from, size_t to, int* levels) {
  Cursor c = cursorAt(v, from, to);
  // Pieces hold only '.' and '/': the run of those bytes is all they need.
  char run[3];
  size_t taken = 0;
  for (;;) {
    Cursor look = c;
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

void writeLines(const BaseUrl* base, const LinkOutputs& out, const Value& v, const Span& span) {
  writeResolved(base, out.links, v, span.start, span.linkEnd);
  writeBytes(out.links, "\r\n", 2);
  if (!out.fragments) return;
  copyValue(v, span.fragment, span.end, out.fragments);
  writeBytes(out.fragments, "\r\n", 2);
}

// The URL of a refresh's content, as the HTML standard parses it: a time,
// a ';' or ',', then "url=" (optional) and the URL, perhaps in quotes.
// False when the content is no refresh or names no URL.
bool refreshUrlOf(const Value& v, size_t* from, size_t* to) {
  Cursor c = cursorAt(v, 0, kToTheEnd);
  skipSpaces(&c);
  bool timed = isDigit(c.current);
  while (isDigit(c.current)) advance(&c);
  if (!timed && c.current != '.') return false;
  while (isDigit(c.current) || c.current == '.') advance(&c);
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

void writeLinkLine(const BaseUrl* base, const LinkOutputs& out, const char* value,
                   size_t length) {
  Value v = valueOf(value, length);
  writeLines(base, out, v, spanOf(v, 0, kToTheEnd));
}

bool writeRefreshLine(const BaseUrl* base, const LinkOutputs& out, const char* content,
                      size_t length) {
  Value v = valueOf(content, length);
  size_t from = 0, to = 0;
  if (!refreshUrlOf(v, &from, &to)) return false;
  Span span = spanOf(v, from, to);
  if (span.start == span.end) return false;
  writeLines(base, out, v, span);
  return true;
}

char* resolveLink(const BaseUrl* base, const char* value, size_t length) {
  Value v = valueOf(value, length);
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
