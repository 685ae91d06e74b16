// URLs cut to a width, the host kept. Widths are the columns the host's
// code gives (one a byte in Shift_JIS, the display width in UTF-8); the
// cut points fall between characters.
#include "common/url_display.h"

#include <cstring>

#include "common/url_forms.h"
#include "platform/memory.h"
#include "platform/text_code.h"

namespace {

// Where the last part of text no wider than room starts.
const char* tailWithin(const char* text, int room) {
  int width = hostTextWidth(text);
  const char* p = text;
  while (*p && width > room) {
    size_t n = textStepLength(hostTextCode(), p);
    width -= hostCharWidth(p, n);
    p += n;
  }
  return p;
}

// The text written so far into a caller's buffer; an append that would not
// fit is cut between characters.
struct Out {
  char* text;
  size_t size;
  size_t used;
};

void put(Out* o, const char* bytes, size_t n) {
  size_t room = o->size - 1 - o->used;
  if (n > room) n = textCutLength(hostTextCode(), bytes, room);
  memcpy(o->text + o->used, bytes, n);
  o->used += n;
  o->text[o->used] = '\0';
}

void put(Out* o, const char* text) { put(o, text, strlen(text)); }

// The parts of a URL as the reader reads them, each a host string.
struct ShownParts {
  char* head;  // the scheme, its ":" and the slashes after it
  char* host;  // with its port; empty for a URL without an authority
  char* rest;  // the path, the query and the fragment
  bool userInfo;
};

// One piece [from, from + length) of a URL made readable: control bytes
// grow to three, so three times the bytes always hold it.
char* readablePiece(const char* from, size_t length) {
  char* raw = hostStrndup(from, length);
  char* shown = raw ? static_cast<char*>(hostAlloc(3 * length + 1)) : nullptr;
  if (shown) readableUrl(raw, shown, 3 * length + 1);
  hostFree(raw);
  return shown;
}

// The authority starts after any slashes (the fetcher takes one to three,
// and a backslash among them, as "//") and runs to the path, the query or
// the fragment. A file: URL names no host that a request goes to.
void splitShown(const char* url, size_t schemeLength, ShownParts* parts) {
  const char* afterColon = url + schemeLength + 1;
  const char* start = afterColon;
  const char* end = afterColon;
  const char* hostStart = afterColon;
  if (*afterColon == '/' && !hasUrlScheme(url, "file")) {
    start = afterColon + strspn(afterColon, "/\\");
    end = start + strcspn(start, "/?#");
    const char* at = nullptr;
    for (const char* c = start; c < end; ++c)
      if (*c == '@') at = c;
    hostStart = at ? at + 1 : start;
    parts->userInfo = at != nullptr;
  }
  parts->head = readablePiece(url, size_t(start - url));
  parts->host = readablePiece(hostStart, size_t(end - hostStart));
  parts->rest = readablePiece(end, strlen(end));
}

void releaseParts(ShownParts* parts) {
  hostFree(parts->head);
  hostFree(parts->host);
  hostFree(parts->rest);
}

// The parts laid out in columns: the rest gives way first, then the left
// of the host; the scheme and the user-info mark go only when not even
// one character of the host would be left beside them.
void layOut(const ShownParts& p, int columns, const char* mark, Out* o) {
  int markWidth = hostTextWidth(mark);
  int headWidth = hostTextWidth(p.head) + (p.userInfo ? markWidth + 1 : 0);
  int hostWidth = hostTextWidth(p.host);
  int restWidth = hostTextWidth(p.rest);
  int restRoom = columns - headWidth - hostWidth;
  int hostRoom = columns - headWidth - markWidth - (restWidth ? markWidth : 0);
  if (restRoom < restWidth && restRoom < markWidth && hostRoom < 1) {
    if (columns >= markWidth) put(o, mark);
    put(o, tailWithin(p.host, columns >= markWidth ? columns - markWidth : columns));
    return;
  }
  put(o, p.head);
  if (p.userInfo) {
    put(o, mark);
    put(o, "@");
  }
  if (restRoom >= restWidth || restRoom >= markWidth) {
    put(o, p.host);
    cutToColumns(p.rest, restRoom, mark, o->text + o->used, o->size - o->used);
    o->used += strlen(o->text + o->used);
    return;
  }
  put(o, mark);
  put(o, tailWithin(p.host, hostRoom));
  if (restWidth) put(o, mark);
}

}  // namespace

void cutToColumns(const char* text, int columns, const char* mark, char* out, size_t size) {
  if (size == 0) return;
  Out o{out, size, 0};
  out[0] = '\0';
  int width = hostTextWidth(text);
  if (width <= columns) return put(&o, text);
  int room = columns - hostTextWidth(mark);
  if (room < 0) return put(&o, text, hostColumnsCut(text, columns > 0 ? columns : 0));
  int headRoom = room / 2;
  int tailRoom = room - headRoom;
  size_t head = hostColumnsCut(text, headRoom);
  const char* tail = tailWithin(text + head, tailRoom);
  put(&o, text, head);
  put(&o, mark);
  put(&o, tail);
}

bool fitUrlToColumns(const char* url, int columns, const char* mark, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  size_t schemeLength = urlSchemeLength(url);
  if (schemeLength == 0) {
    char* shown = readablePiece(url, strlen(url));
    if (shown) cutToColumns(shown, columns, mark, out, size);
    hostFree(shown);
    return shown != nullptr;
  }
  ShownParts parts{};
  splitShown(url, schemeLength, &parts);
  bool made = parts.head && parts.host && parts.rest;
  Out o{out, size, 0};
  if (made) layOut(parts, columns, mark, &o);
  releaseParts(&parts);
  if (!made) out[0] = '\0';
  return made;
}
