// Mailcap files: "type; command; flag; name=value" lines, "#" comments,
// a backslash at a line's end joining the next line. Inside a field a
// backslash keeps the byte after it from ending the field (the pair stays;
// the command's expansion takes the backslash away, as mail readers do).
#include "tabiro/config/mailcap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/strings.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/textstream.h"

namespace {

// The field that starts at p: its bytes without the blanks around it.
// *next is after its ";", or null at the line's end.
void takeField(const char* p, const char** start, size_t* length, const char** next) {
  while (isBlank(*p)) ++p;
  const char* q = p;
  while (*q && *q != ';') q += q[0] == '\\' && q[1] ? 2 : 1;
  *next = *q == ';' ? q + 1 : nullptr;
  while (q > p && isBlank(q[-1])) --q;
  *start = p;
  *length = size_t(q - p);
}

// The field into out whole; false when it does not fit.
bool copyField(const char* start, size_t length, char* out, size_t size) {
  if (length >= size) return false;
  memcpy(out, start, length);
  out[length] = '\0';
  return true;
}

bool typeMatches(const char* entryType, size_t length, const char* type) {
  size_t bare = strcspn(type, " \t;");
  if (length == bare && strncasecmp(entryType, type, bare) == 0) return true;
  // "image/*" and "image" stand for every image type.
  size_t major = length;
  if (length >= 2 && entryType[length - 2] == '/' && entryType[length - 1] == '*') major -= 2;
  else if (memchr(entryType, '/', length)) return false;
  return major > 0 && major < bare && type[major] == '/' &&
         strncasecmp(entryType, type, major) == 0;
}

// name=value or a flag: false when a value the entry needs does not fit.
bool takeOption(const char* start, size_t length, MailcapEntry* out) {
  const char* equals = static_cast<const char*>(memchr(start, '=', length));
  size_t nameLength = equals ? size_t(equals - start) : length;
  while (nameLength && isBlank(start[nameLength - 1])) --nameLength;
  auto named = [&](const char* name) {
    return nameLength == strlen(name) && strncasecmp(start, name, nameLength) == 0;
  };
  if (!equals) {
    if (named("copiousoutput")) out->copiousOutput = true;
    return true;
  }
  const char* value = equals + 1;
  while (isBlank(*value) && value < start + length) ++value;
  size_t valueLength = size_t(start + length - value);
  if (named("test")) return copyField(value, valueLength, out->test, sizeof out->test);
  if (named("description")) {
    size_t keep = valueLength < sizeof out->description ? valueLength
                                                        : sizeof out->description - 1;
    copyField(value, keep, out->description, sizeof out->description);
  }
  return true;
}

struct FindState {
  const char* type;
  MailcapEntry* out;
  int max, found;
};

// One file's entries into the state; false when the state is full.
bool readMailcapFile(void* context, const char* path) {
  auto* s = static_cast<FindState*>(context);
  TextStream* in = textOpen(path, "r");
  if (!in) return true;
  char* joined = nullptr;
  size_t joinedLength = 0;
  for (size_t n; s->found < s->max;) {
    char* line = textReadLine(in, &n);
    if (!line) break;
    bool continued = n > 0 && line[n - 1] == '\\';
    if (continued) line[--n] = '\0';
    char* grown = static_cast<char*>(hostRealloc(joined, joinedLength + n + 1));
    if (!grown) {
      hostFree(line);
      break;
    }
    joined = grown;
    memcpy(joined + joinedLength, line, n + 1);
    joinedLength += n;
    hostFree(line);
    if (continued) continue;
    if (readMailcapLine(joined, s->type, &s->out[s->found])) ++s->found;
    joinedLength = 0;
  }
  hostFree(joined);
  textClose(in);
  return s->found < s->max;
}

}  // namespace

bool readMailcapLine(const char* line, const char* type, MailcapEntry* out) {
  *out = MailcapEntry{};
  const char* p = line;
  while (isWhite(*p)) ++p;
  if (*p == '#' || !*p) return false;
  const char *start, *next;
  size_t length;
  takeField(p, &start, &length, &next);
  if (!next || !typeMatches(start, length, type)) return false;
  takeField(next, &start, &length, &next);
  if (length == 0 || !copyField(start, length, out->command, sizeof out->command)) return false;
  while (next) {
    takeField(next, &start, &length, &next);
    if (!takeOption(start, length, out)) return false;
  }
  return true;
}

void forEachMailcapFile(bool (*each)(void* context, const char* path), void* context) {
  const char* list = hostGetEnv("MAILCAPS");
  if (list) {
    for (const char* p = list; *p;) {
      size_t n = strcspn(p, ":");
      char path[kHostPathField];
      if (n > 0 && n < sizeof path) {
        memcpy(path, p, n);
        path[n] = '\0';
        if (!each(context, path)) return;
      }
      p += n + (p[n] == ':');
    }
    return;
  }
  const char* home = hostGetEnv("HOME");
  if (home && *home) {
    char path[kHostPathField];
    int n = snprintf(path, sizeof path, "%s/.mailcap", home);
    if (n > 0 && size_t(n) < sizeof path && !each(context, path)) return;
  }
  each(context, "/etc/mailcap");
}

int findMailcapEntries(const char* type, MailcapEntry* out, int max) {
  FindState s{type, out, max, 0};
  if (max > 0) forEachMailcapFile(readMailcapFile, &s);
  return s.found;
}
