/*
 * Turns the program's arguments into a Command. Those after /c are joined into one line, which is
 * tested for a leading copy before its two names are split out. A path that picks no kind leaves
 * the default kCommandBad.
 */
#include "companions/tbcmd/command.h"

#include <cstring>
#include <strings.h>

#include "common/program_info.h"
#include "common/strings.h"

namespace {

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// One word at *p into out (quotes removed); false when it does not fit.
bool takeWord(const char** p, char* out) {
  const char* s = *p;
  size_t n = 0;
  bool quoted = false;
  for (; *s && (quoted || !isBlank(*s)); ++s) {
    // A quote may open or close anywhere in a word: a"b c"d gives ab cd. An unclosed one runs to
    // the end of the text.
    if (*s == '"') {
      quoted = !quoted;
      continue;
    }
    if (n + 1 >= kCommandPathSize) return false;
    out[n++] = *s;
  }
  out[n] = '\0';
  *p = s;
  return true;
}

// "copy" as the first word, any case, followed by a blank or nothing.
const char* afterCopy(const char* line) {
  const char* p = skipBlanks(line);
  if (strncasecmp(p, "copy", 4) != 0 || (p[4] && !isBlank(p[4]))) return nullptr;
  return p + 4;
}

bool joinArguments(int first, int argc, char** argv, char* line, size_t size) {
  size_t n = 0;
  for (int i = first; i < argc; ++i) {
    size_t len = strlen(argv[i]);
    // Counts a separating blank and the NUL even for the first argument, so a single one may hold
    // 8190 bytes.
    if (n + len + 2 > size) return false;
    if (i > first) line[n++] = ' ';
    memcpy(line + n, argv[i], len);
    n += len;
  }
  line[n] = '\0';
  return true;
}

}  // namespace

int splitCopyWords(const char* text, char* source, char* destination) {
  const char* p = skipBlanks(text);
  if (!*p || !takeWord(&p, source)) return -1;
  p = skipBlanks(p);
  if (!*p || !takeWord(&p, destination)) return -1;
  return *skipBlanks(p) ? -1 : 0;
}

int parseCommand(int argc, char** argv, Command* command) {
  *command = Command{};
  if (argc < 2) {
    command->kind = kCommandShell;
    return 0;
  }
  if (strcasecmp(argv[1], "/c") != 0) {
    StandardOption asked = standardOption(argv[1]);
    if (asked != kNoStandardOption) command->kind = asked == kHelpOption ? kCommandHelp : kCommandVersion;
    else if (argv[1][0] == '-' || argv[1][0] == '/') command->unknown = argv[1];
    return 0;  // kCommandBad unless asked
  }
  if (!joinArguments(2, argc, argv, command->line, sizeof command->line)) return -1;
  const char* rest = afterCopy(command->line);
  if (*skipBlanks(command->line) == '\0')
    command->kind = kCommandShell;
  else if (!rest)
    command->kind = kCommandLine;
  else if (splitCopyWords(rest, command->source, command->destination) == 0)
    command->kind = kCommandCopy;
  // A copy line without exactly two words is still kCommandBad here, not kCommandLine.
  return 0;
}
