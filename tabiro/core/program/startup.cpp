// Start-up in its fixed order (machine type, command line, definition
// file, forced machine type, work directory, start URL, cache program),
// and the end of the run.
#include "tabiro/core/program/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/program_info.h"
#include "platform/bounded.h"
#include "platform/console_filter.h"
#include "platform/file.h"
#include "platform/machine_calls.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "platform/textstream.h"
#include "platform/workdir.h"
#include "tabiro/config/definition_file.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/config/user_definition.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/fixed_pages.h"
#include "common/url_forms.h"
#include "tabiro/texts.h"

namespace {

// The definition file's special settings belong to the console (key
// bindings) and to the media types (extension rules).
constexpr SpecialSetting kSpecialSettings[] = {
    {1, addBindingLine},
    {11, addExtensionRule},
};
// In the user's own file a binding replaces the key's shipped one and a
// rule comes before the shipped rules, so that each line has its effect.
constexpr SpecialSetting kUserSpecialSettings[] = {
    {1, rebindLine},
    {11, addUserExtensionRule},
};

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

// The exit status of a definition-file result: its low 8 bits, but never
// 0, which would report the failure as success (line 256, 512, ...).
int definitionStatus(long result) {
  int status = result & 0xFF;
  return status ? status : 255;
}

// One definition file; a fault is reported with its path and line.
int readSettingsFile(const char* path, std::span<const SpecialSetting> specials, int* exitStatus) {
  int code = kDefNormal;
  long result = readDefinitionFile(path, specials, &code);
  if (result == 0) return 0;
  reportDefinitionError(path, result, code);
  *exitStatus = definitionStatus(result);
  return -1;
}

// The /C file alone, or the shipped file and then the user's own, when
// there is one.
int readSettings(const StartOptions* o, int* exitStatus) {
  char defaultPath[kPathField];
  programDirPath("TABIRO.DEF", defaultPath);
  const char* path = o->definitionFile ? o->definitionFile : defaultPath;
  int rc = readSettingsFile(path, kSpecialSettings, exitStatus);
  char user[kHostPathField];
  if (rc == 0 && !o->definitionFile && userDefinitionPath(user, sizeof user) == 0 &&
      hostFileExists(user))
    rc = readSettingsFile(user, kUserSpecialSettings, exitStatus);
  completeSettings();
  return rc;
}

bool machineHasKeyboard() {
  uint8_t family = machineFamily();
  return (family == kFamilyPc88va || family == kFamilyPc98) && terminalHasKeyboard();
}

int fail(const char* message, int status, int* exitStatus) {
  textPuts(message, textStderr());
  textFlush(textStderr());
  *exitStatus = status;
  return -1;
}


// A mistake of the command line, named on standard error.
int say(TabiroText text, const char* what) {
  textPrintf(textStderr(), tabiroText(text), what ? what : "");
  textFlush(textStderr());
  return -1;
}

int takeWorkDirectory(int* exitStatus) {
  char prefix[kWorkPrefixMax + 1];
  if (hostInitWorkDirectory(workDirectoryBase(), prefix, sizeof prefix) != 0)
    return fail(tabiroText(kNoWorkDirectoryText), 1, exitStatus);
  setWorkPrefix(prefix);
  return 0;
}

void loadConfiguredCache() {
  const char* program = cacheProgram();
  if (!program) return;
  if (loadCacheProgram(program, cacheProgramOptions(), cacheInterrupt()) != 0) {
    textPuts(tabiroText(kCacheLoadFailedText), textStdout());
    textFlush(textStdout());
  }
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

uint8_t detectMachineType(uint8_t value) {
  if (value != kMachineDetect) return value;
  if (peekWord(kRomSegment, kRomJumpSegment) == kRomJumpTarget &&
      peekWord(kRomSegment, kRomJumpOffset) == 0) {
    uint8_t model = uint8_t(-peekWord(kRomSegment, kRomModelWord));
    if (model >= 1 && model <= 3) return uint8_t(model << kModelShift);
  }
  uint16_t port = inPortWord(kMachinePort);
  return (port >> 8) == 0xFF || (port & 0xF8) ? kMachinePc98 : kMachineGeneric;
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

int startUp(const StartOptions* options, char** startUrl, int* exitStatus) {
  setMachineType(detectMachineType(kMachineDetect));
  if (readSettings(options, exitStatus) != 0) return -1;
  setMachineType(detectMachineType(machineTypeSetting()));
  // A run in a pipe is told of the dump, not of a missing keyboard.
  if (!terminalHasKeyboard()) return fail(tabiroText(kNoTerminalInputText), 1, exitStatus);
  if (!terminalHasScreen()) return fail(tabiroText(kNoTerminalOutputText), 1, exitStatus);
  if (!machineHasKeyboard()) return fail(tabiroText(kNoKeyboardText), 1, exitStatus);
  if (takeWorkDirectory(exitStatus) != 0) return -1;
  if (ConsoleFilter* f = hostConsoleFilter()) filterCapColumns(f, widestConsole());
  *startUrl = buildStartUrl(options, homeUrl());
  if (*startUrl == nullptr) return fail(messageDocumentText(kMessageNoMemory), 1, exitStatus);
  loadConfiguredCache();
  return 0;
}

int startUnattended(const StartOptions* options, int* exitStatus) {
  setMachineType(detectMachineType(kMachineDetect));
  if (readSettings(options, exitStatus) != 0) return -1;
  setMachineType(detectMachineType(machineTypeSetting()));
  return takeWorkDirectory(exitStatus);
}

void shutDown() {
  releaseCacheProgram();
  hostRemoveWorkDirectory();
}

int shutDownWithoutKeyboard() {
  shutDown();
  int status = 0;
  fail(tabiroText(kNoKeyboardText), 1, &status);
  return status;
}
