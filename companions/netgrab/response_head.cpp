/*
 * Gathers a response's header lines in one growing buffer and writes them out as the order's
 * Response-Header file. headAddLine stores each line cleaned and ended by a newline, and the
 * readers walk the buffer by those newlines. The text has no closing NUL, so lengths and newlines
 * are its only bounds. writeResponseHeader passes over the buffer once per rank, which sorts the
 * headers without moving them.
 */
#include "companions/netgrab/response_head.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/textstream.h"
#include "protocol/netgrab_order.h"

namespace {

bool grow(ResponseHead* head, size_t more) {
  // Capacity doubles from 1024: with 1000 bytes held and 100 more wanted, it becomes 2048. On
  // failure the old text stays valid and owned by head.
  if (head->length + more <= head->capacity) return true;
  size_t want = head->capacity ? head->capacity * 2 : 1024;
  while (want < head->length + more) want *= 2;
  char* bigger = static_cast<char*>(realloc(head->text, want));
  if (!bigger) return false;
  head->text = bigger;
  head->capacity = want;
  return true;
}

bool isStatusLine(const char* data, size_t count) {
  return count >= 5 && memcmp(data, "HTTP/", 5) == 0;
}

// The header name's length (up to the colon), 0 for a continuation.
size_t nameLength(const char* line, size_t n) {
  if (n == 0 || *line == ' ' || *line == '\t') return 0;
  const char* colon = static_cast<const char*>(memchr(line, ':', n));
  return colon ? size_t(colon - line) : 0;
}

// Lengths must agree before the letters are compared, so "content-type-x" does not pass for
// "content-type". A continuation has length 0 and matches no name used here.
bool named(const char* line, size_t n, const char* name) {
  size_t k = nameLength(line, n);
  return k == strlen(name) && strncasecmp(line, name, k) == 0;
}

bool hasStatus(const ResponseHead* head) {
  return head->length && isStatusLine(head->text, head->length);
}

// Calls visit(line, length) for each header line after the status line.
template <class Visit>
void eachHeader(const ResponseHead* head, Visit visit) {
  const char* p = head->text;
  const char* end = head->text + head->length;
  // memchr cannot return null here, nor in the loop, because headAddLine ends each stored line
  // with a newline.
  if (hasStatus(head)) p = static_cast<const char*>(memchr(p, '\n', end - p)) + 1;
  while (p < end) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', end - p));
    visit(p, size_t(nl - p));
    p = nl + 1;
  }
}

// Headers netgrab never passes on, and those that no longer describe the
// body once curl has decoded it.
const char* const kAlwaysDropped[] = {"x-real-uri", "x-real-method", "transfer-encoding"};
const char* const kDroppedWhenDecoded[] = {"content-encoding", "content-length"};

bool dropped(const char* line, size_t n, bool decoded) {
  for (const char* name : kAlwaysDropped)
    if (named(line, n, name)) return true;
  if (decoded)
    for (const char* name : kDroppedWhenDecoded)
      if (named(line, n, name)) return true;
  return false;
}

}  // namespace

void headAddLine(ResponseHead* head, const char* data, size_t count) {
  while (count && (data[count - 1] == '\n' || data[count - 1] == '\r')) --count;
  // The blank line that closes a header block ends here, with the head left as it was.
  if (count == 0) return;
  if (isStatusLine(data, count)) head->length = 0;
  if (!grow(head, count + 1)) {
    head->noMemory = true;
    return;
  }
  char* out = head->text + head->length;
  for (size_t i = 0; i < count; ++i) {
    // Unsigned, so that bytes of 80h and above do not turn negative and count as control bytes.
    unsigned char c = data[i];
    out[i] = c < 0x20 && c != '\t' ? ' ' : char(c);
  }
  out[count] = '\n';
  head->length += count + 1;
}

// The buffer and its capacity are kept for the next response; headFree gives them back.
void headClear(ResponseHead* head) {
  head->length = 0;
  head->noMemory = false;
}

void headFree(ResponseHead* head) {
  free(head->text);
  *head = ResponseHead{};
}

bool headFind(const ResponseHead* head, const char* name, char* out,
              size_t size) {
  bool found = false;
  eachHeader(head, [&](const char* line, size_t n) {
    if (found || !named(line, n, name)) return;
    // Starts just past the colon: for "Content-Type: text/html" v is 13, and the loop moves it to
    // 14.
    size_t v = strlen(name) + 1;
    while (v < n && (line[v] == ' ' || line[v] == '\t')) ++v;
    // The precision stops the copy at the line's end; a value longer than out is cut to fit.
    // Continuation lines are not joined to it.
    snprintf(out, size, "%.*s", int(n - v), line + v);
    found = true;
  });
  return found;
}

namespace {

// The browser keeps only the first 32 fields of the file: the type goes
// first, right after X-Real-URI, and cookies (numerous, and of no use to
// the browser, since netgrab keeps them) go last.
enum Rank { kRankType, kRankOther, kRankCookie, kRankCount };

Rank rankOf(const char* line, size_t n, bool* typeTaken) {
  // Just the first Content-Type gets the type rank; a second one falls through to kRankOther and
  // is written among the rest.
  if (named(line, n, "content-type") && !*typeTaken) {
    *typeTaken = true;
    return kRankType;
  }
  return named(line, n, "set-cookie") ? kRankCookie : kRankOther;
}

// Writes the headers of one rank, each with its continuation lines.
void writeRank(TextStream* s, const ResponseHead* head, bool decoded, Rank rank) {
  // Both flags start anew in each pass, so every pass picks the same Content-Type as the first.
  bool typeTaken = false, keep = false;
  eachHeader(head, [&](const char* line, size_t n) {
    // A continuation leaves keep alone and so shares the fate of the header above it. A line
    // without a colon is treated the same way.
    if (nameLength(line, n))
      keep = !dropped(line, n, decoded) && rankOf(line, n, &typeTaken) == rank;
    if (keep) textPrintf(s, "%.*s\n", int(n), line);
  });
}

}  // namespace

int writeResponseHeader(const char* path, const ResponseHead* head, const char* finalUrl,
                        const char* finalMethod, const char* statusFallback) {
  TextStream* s = textOpen(path, "w");
  if (!s) return -1;
  // strcspn stops at the status line's own newline, before it could run past the unterminated
  // text.
  if (hasStatus(head))
    textPrintf(s, "%.*s\n", int(strcspn(head->text, "\n")), head->text);
  else
    textPrintf(s, "%s\n", statusFallback);
  textPrintf(s, "X-Real-URI: %s\n", finalUrl);
  if (finalMethod) textPrintf(s, "%s: %s\n", kNetgrabRealMethod, finalMethod);
  char ignored[8];
  // Only the presence of Content-Encoding counts, so a value cut to fit the small buffer does no
  // harm.
  bool decoded = headFind(head, "content-encoding", ignored, sizeof ignored);
  for (int rank = 0; rank < kRankCount; ++rank) writeRank(s, head, decoded, Rank(rank));
  return textClose(s);
}
