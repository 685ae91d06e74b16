// Shipped viewers checked against the PATH, mailcap entries in the free
// numbers, and mailcap command lines made safe for the shell.
#include "tabiro/viewer/system_viewers.h"

#include <cstring>
#include <strings.h>

#include "common/shell_word.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/program_search.h"
#include "tabiro/viewer/page.h"

namespace {

// Words the shell runs itself: no file on the PATH stands for them.
constexpr const char* kShellWords[] = {
    ".", ":", "[", "alias", "bg", "break", "case", "cd", "command", "continue", "echo",
    "eval", "exec", "exit", "export", "false", "fg", "for", "getopts", "hash", "if", "kill",
    "printf", "pwd", "read", "readonly", "return", "set", "shift", "test", "times", "trap",
    "true", "type", "ulimit", "umask", "unalias", "unset", "until", "wait", "while", "{", "!",
};

bool isShellWord(const char* word) {
  for (const char* w : kShellWords)
    if (strcmp(w, word) == 0) return true;
  return false;
}

bool plainNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == '+' || c == '/';
}

enum Quote { kUnquoted, kSingle, kDouble };

Quote nextQuote(Quote q, char c) {
  switch (q) {
    case kUnquoted: return c == '\'' ? kSingle : c == '"' ? kDouble : kUnquoted;
    case kSingle: return c == '\'' ? kUnquoted : kSingle;
    case kDouble: return c == '"' ? kUnquoted : kDouble;
  }
  return q;
}

// text as one shell word at a place of the given quoting: the quote is
// closed around the word and opened again, so the word stands alone.
bool appendWordAt(Quote q, const char* text, char* out, size_t size) {
  const char* around = q == kSingle ? "'" : q == kDouble ? "\"" : "";
  size_t before = strlen(out);
  bool fits = boundedAppend(out, size, around) < size && appendShellWord(text, out, size) &&
              boundedAppend(out, size, around) < size;
  if (!fits) out[before] = '\0';
  return fits;
}

bool appendByte(char c, char* out, size_t size) {
  char piece[2] = {c, '\0'};
  return boundedAppend(out, size, piece) < size;
}

// The value of parameter name of a Content-Type ("" when it has none);
// a quoted value loses its quotes.
void parameterOf(const char* contentType, const char* name, size_t nameLength, char* out,
                 size_t size) {
  out[0] = '\0';
  for (const char* p = contentType ? strchr(contentType, ';') : nullptr; p; p = strchr(p, ';')) {
    ++p;
    p += strspn(p, " \t");
    if (strncasecmp(p, name, nameLength) != 0 || p[nameLength] != '=') continue;
    const char* v = p + nameLength + 1;
    bool quoted = *v == '"';
    if (quoted) ++v;
    size_t n = quoted ? strcspn(v, "\"") : strcspn(v, "; \t");
    if (n >= size) n = size - 1;
    memcpy(out, v, n);
    out[n] = '\0';
    return;
  }
}

// The command with its codes given; false when a code is unknown or it
// does not fit. *usesFile tells whether %s stood in it.
bool expandCodes(const char* command, const char* file, const char* contentType, char* out,
                 size_t size, bool* usesFile) {
  char type[kHostPathField];
  size_t bare = contentType ? strcspn(contentType, " \t;") : 0;
  boundedCopy(type, bare + 1 < sizeof type ? bare + 1 : sizeof type, contentType ? contentType : "");
  Quote q = kUnquoted;
  *usesFile = false;
  for (const char* p = command; *p; ++p) {
    char c = *p;
    if (c == '\\' && p[1]) {
      c = *++p;  // taken as it is, a "%" included
    } else if (c == '%') {
      char code = *++p;
      bool fits = true;
      if (code == 's') {
        *usesFile = true;
        fits = appendWordAt(q, file, out, size);
      } else if (code == 't') {
        fits = appendWordAt(q, type, out, size);
      } else if (code == '{' && strchr(p, '}')) {
        char value[kHostPathField];
        const char* name = p + 1;
        size_t n = size_t(strchr(p, '}') - name);
        parameterOf(contentType, name, n, value, sizeof value);
        fits = appendWordAt(q, value, out, size);
        p = name + n;
      } else if (code == '%') {
        fits = appendByte('%', out, size);
      } else {
        return false;  // %n, %F and the like: parts this browser never has
      }
      if (!fits) return false;
      continue;
    }
    if (!appendByte(c, out, size)) return false;
    q = nextQuote(q, c);
  }
  return true;
}

// "(" command ")" and what follows it; the line end before ")" ends a
// comment the command may close with.
bool wrap(const char* inner, const char* redirections[], int count, char* out, size_t size) {
  bool fits = boundedAppend(out, size, "(") < size && boundedAppend(out, size, inner) < size &&
              boundedAppend(out, size, "\n)") < size;
  for (int i = 0; fits && i < count; ++i) fits = boundedAppend(out, size, redirections[i]) < size;
  return fits;
}

}  // namespace

bool commandProgramFound(const char* command, char* missing, size_t size) {
  const char* p = command ? command + strspn(command, " \t") : "";
  size_t n = 0;
  while (p[n] && plainNameByte(p[n])) ++n;
  // Only a plain word followed by a blank or the end is judged.
  if (n == 0 || n >= size || (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != ';' && p[n] != '|' &&
                              p[n] != '&'))
    return true;
  char name[kHostPathField];
  memcpy(name, p, n);
  name[n] = '\0';
  if (isShellWord(name)) return true;
  char found[kHostPathField];
  const char* path = hostGetEnv("PATH");
  if (findProgramIn(name, nullptr, path ? path : "", found, sizeof found) == 0) return true;
  boundedCopy(missing, size, name);
  return false;
}

bool expandMailcapCommand(const char* command, const char* file, const char* contentType,
                          const char* output, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  char inner[kViewerCommandField];
  inner[0] = '\0';
  bool usesFile = false;
  if (!expandCodes(command, file, contentType, inner, sizeof inner, &usesFile)) return false;
  char input[kHostPathField + 8] = "", sink[kHostPathField + 8] = "";
  bool fits = true;
  if (!usesFile) fits = boundedAppend(input, sizeof input, " <") < sizeof input &&
                        appendShellWord(file, input, sizeof input);
  if (fits && output) fits = boundedAppend(sink, sizeof sink, " >") < sizeof sink &&
                             appendShellWord(output, sink, sizeof sink);
  const char* redirections[] = {input, sink};
  if (!fits || !wrap(inner, redirections, 2, out, size)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool expandMailcapTest(const char* test, const char* file, const char* contentType, char* out,
                       size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  char inner[kViewerCommandField];
  inner[0] = '\0';
  bool usesFile = false;
  const char* redirections[] = {" </dev/null >/dev/null 2>&1"};
  if (!expandCodes(test, file, contentType, inner, sizeof inner, &usesFile) ||
      !wrap(inner, redirections, 1, out, size)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

void menuChoices(const Page& page, int (*run)(const char* line), MenuChoices* out) {
  *out = MenuChoices{};
  const MediaType* type = page.mediaType;
  bool runnable = false;
  int free = 0;
  for (int k = 1; k <= kViewerSlots; ++k) {
    MenuChoice& c = out->slot[k];
    if (!type || !viewerLabel(type, k)) {
      ++free;
      continue;
    }
    c.kind = ChoiceKind::kShipped;
    const char* command = viewerCommand1(type, k);
    c.missing = command && !commandProgramFound(command, c.program, sizeof c.program);
    runnable = runnable || (command && !c.missing);
  }
  if (runnable || free == 0 || !page.typeName || !page.contentPath) return;
  // More entries than numbers are read, since some fail their tests.
  MailcapEntry candidates[2 * kViewerSlots];
  int found = findMailcapEntries(page.typeName, candidates, 2 * kViewerSlots);
  int k = 1;
  for (int i = 0; i < found && out->entryCount < free; ++i) {
    const MailcapEntry& e = candidates[i];
    if (e.test[0]) {
      char line[kViewerCommandField];
      if (!expandMailcapTest(e.test, page.contentPath, page.typeName, line, sizeof line) ||
          run(line) != 0)
        continue;
    }
    while (out->slot[k].kind != ChoiceKind::kNone) ++k;
    out->entries[out->entryCount] = e;
    out->slot[k] = MenuChoice{ChoiceKind::kSystem, false, "", out->entryCount};
    ++out->entryCount;
  }
}
