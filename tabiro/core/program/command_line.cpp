// The command line read left to right into StartOptions, its mistakes
// said on standard error, the usage and the version.
#include "tabiro/core/program/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/program_info.h"
#include "common/url_forms.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/textstream.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/texts.h"

namespace {

// An option: "-" and anything, or "/" and a DOS letter with its value. A
// path that exists is no option, however it starts ("/tmp/x.html",
// "/Cfile"); a lone "-" is standard input.
bool isOption(const char* arg) {
  if (arg[0] == '-') return arg[1] != '\0';
  return arg[0] == '/' && arg[1] != '\0' && !namesLocalEntry(arg);
}

// One DOS option; false for a letter we do not know (or none).
bool takeOption(const char* arg, StartOptions* out) {
  switch (asciiLower(arg[1])) {
    case 'c': out->definitionFile = arg + 2; return true;
    case 'd': out->dFlag = true; return true;
    case 'r': out->responseHeader = arg + 2; return true;
    default: return false;
  }
}

bool isWordChar(char c) {
  return isAsciiLetter(uint8_t(c)) || isAsciiDigit(uint8_t(c)) || c == '-' || c == '_';
}

// The name of an option word, or null: "--" and any name, or "-" and a
// name of two word characters or more, each up to an "=" and its value.
// So "-cfg" is an option of its own, never /C with the file "fg".
const char* optionName(const char* arg, size_t* length) {
  if (arg[0] != '-') return nullptr;
  bool doubled = arg[1] == '-';
  const char* name = arg + (doubled ? 2 : 1);
  size_t n = doubled ? strcspn(name, "=") : 0;
  while (!doubled && isWordChar(name[n])) ++n;
  *length = n;
  if (doubled) return name;
  return n >= 2 && (name[n] == '\0' || name[n] == '=') ? name : nullptr;
}

int takeColumns(const char* value, StartOptions* out) {
  char* end = nullptr;
  long n = strtol(value, &end, 10);
  if (end == value || *end != '\0' || n < kDumpColumnsMin || n > kDumpColumnsMax)
    return kCommandLineBadColumns;
  out->columns = int16_t(n);
  return kCommandLineOk;
}

struct NamedOption {
  const char* name;
  bool takesValue;
  int (*take)(const char* value, StartOptions* out);
};

constexpr NamedOption kNamedOptions[] = {
    {"dump", false, [](const char*, StartOptions* o) { o->mode = kStartDump; return 0; }},
    {"source", false, [](const char*, StartOptions* o) { o->mode = kStartSource; return 0; }},
    {"nolist", false, [](const char*, StartOptions* o) { o->noList = true; return 0; }},
    {"cols", true, takeColumns},
    {"help", false, [](const char*, StartOptions* o) { o->mode = kStartHelp; return 0; }},
    {"version", false, [](const char*, StartOptions* o) { o->mode = kStartVersion; return 0; }},
};

// The option word at argv[*i] (and its value, "=value" or the next
// argument, which *i then passes).
int takeNamed(const char* name, size_t length, int argc, char** argv, int* i, StartOptions* out) {
  const char* equals = name[length] == '=' ? name + length + 1 : nullptr;
  for (const NamedOption& o : kNamedOptions) {
    if (strlen(o.name) != length || strncmp(o.name, name, length) != 0) continue;
    if (!o.takesValue) return equals ? kCommandLineUnknown : o.take(nullptr, out);
    if (equals) return o.take(equals, out);
    if (*i + 1 >= argc) return kCommandLineNoValue;
    return o.take(argv[++*i], out);
  }
  return kCommandLineUnknown;
}

// One option at argv[*i]: a word, -h, -T and its type, or a DOS letter.
int takeAnyOption(int argc, char** argv, int* i, StartOptions* out) {
  const char* arg = argv[*i];
  size_t length = 0;
  if (const char* name = optionName(arg, &length)) return takeNamed(name, length, argc, argv, i, out);
  if (strcmp(arg, "-h") == 0) {
    out->mode = kStartHelp;
    return kCommandLineOk;
  }
  if (strcmp(arg, "-T") == 0) {
    if (*i + 1 >= argc) return kCommandLineNoValue;
    out->mediaType = argv[++*i];
    return kCommandLineOk;
  }
  return takeOption(arg, out) ? kCommandLineOk : kCommandLineUsage;
}

bool writesPageOut(const StartOptions* o) { return o->mode == kStartDump || o->mode == kStartSource; }

// A mistake of the command line, named on standard error.
int say(TabiroText text, const char* what) {
  textPrintf(textStderr(), tabiroText(text), what ? what : "");
  textFlush(textStderr());
  return -1;
}

}  // namespace

int parseCommandLine(int argc, char** argv, StartOptions* out) {
  *out = StartOptions{};
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    int rc = kCommandLineOk;
    if (!optionsEnded && strcmp(arg, "--") == 0)
      optionsEnded = true;
    else if (!optionsEnded && isOption(arg))
      rc = takeAnyOption(argc, argv, &i, out);
    else if (out->startUrl)
      rc = kCommandLineUsage;
    else if (arg[strspn(arg, " \t")] == '\0')
      rc = kCommandLineEmptyUrl;  // would be fetched as "http://"
    else
      out->startUrl = arg;
    if (rc != kCommandLineOk) {
      out->mistake = argv[i];  // the option, or the value it was given
      return rc;
    }
    if (out->mode == kStartHelp || out->mode == kStartVersion) return kCommandLineOk;
  }
  if (!out->startUrl) out->responseHeader = nullptr;
  // Standard input is a page only for a run that writes it out; on the
  // console it is the keyboard.
  if (out->startUrl && strcmp(out->startUrl, "-") == 0 && !writesPageOut(out))
    return kCommandLineUsage;
  return kCommandLineOk;
}

void printUsage() {
  textPuts(tabiroText(kUsageText), textStdout());
  textFlush(textStdout());
}

char* buildStartUrl(const StartOptions* o, const char* home) {
  if (!o->startUrl) return hostStrdup(home);
  if (!o->responseHeader) return startUrlFrom(o->startUrl);
  // The body of the /R form is the file the URL names: a path is its
  // file: URL first, whose "file:///" then goes.
  char* local = namesLocalEntry(o->startUrl) ? startUrlFrom(o->startUrl) : nullptr;
  const char* url = local ? local : o->startUrl;
  size_t skip = strnlen(url, 8);
  const char* rest = url + skip;
  size_t size = sizeof "ngres:///?" + strlen(rest) + strlen(o->responseHeader);
  char* start = static_cast<char*>(hostAlloc(size));
  if (start) snprintf(start, size, "ngres:///%s?%s", rest, o->responseHeader);
  hostFree(local);
  return start;
}

int takeCommandLine(int argc, char** argv, StartOptions* options, int* exitStatus) {
  hostSetProgramArgs(argc, argv);
  takeProgramDir();
  *exitStatus = kUsageStatus;
  switch (parseCommandLine(argc, argv, options)) {
    case kCommandLineOk: break;
    case kCommandLineUsage: printUsage(); return -1;
    case kCommandLineUnknown: return say(kUnknownOptionText, options->mistake);
    case kCommandLineNoValue: return say(kOptionValueMissingText, options->mistake);
    case kCommandLineBadColumns: return say(kBadColumnsText, options->mistake);
    case kCommandLineEmptyUrl: return say(kEmptyUrlText, nullptr);
    default: return -1;
  }
  if (options->mode != kStartHelp && options->mode != kStartVersion) return 0;
  *exitStatus = 0;
  if (options->mode == kStartHelp) printUsage();
  else printVersion("tabiro");
  return -1;
}
