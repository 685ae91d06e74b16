// Start-up in its fixed order (machine type, command line, definition
// file, forced machine type, work directory, start URL, cache program),
// and the end of the run.
#include "tabiro/core/startup.h"

#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "platform/bounded.h"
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
#include "tabiro/core/cache_client.h"
#include "tabiro/core/file_names.h"
#include "tabiro/core/fixed_pages.h"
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

// A leading slash marks an option as well, so an argument like /home/a.htm is never taken as the
// start URL. An empty argument is not an option and fills startUrl.
bool isOption(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

// One option; false for a letter we do not know (or none).
bool takeOption(const char* arg, StartOptions* out) {
  switch (asciiLower(arg[1])) {
    case 'c': out->definitionFile = arg + 2; return true;
    case 'd': out->dFlag = true; return true;
    case 'r': out->responseHeader = arg + 2; return true;
    default: return false;
  }
}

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

// Always returns -1, so that startUp can report a failure and leave in one return statement.
int fail(const char* message, int status, int* exitStatus) {
  textPuts(message, textStderr());
  textFlush(textStderr());
  *exitStatus = status;
  return -1;
}

// A cache program is optional: with none configured nothing happens, and a failed load only prints
// a notice while start-up goes on.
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
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (isOption(arg)) {
      if (!takeOption(arg, out)) return kCommandLineUsage;
    } else if (out->startUrl) {
      return kCommandLineUsage;
    } else {
      out->startUrl = arg;
    }
  }
  // Done after the loop because /R may stand before the URL on the command line.
  if (!out->startUrl) out->responseHeader = nullptr;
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
    // The ROM word holds the model negated, and only its low byte counts: 0xFFFE gives 2. A result
    // outside 1 to 3 leaves the decision to the port test below.
    uint8_t model = uint8_t(-peekWord(kRomSegment, kRomModelWord));
    if (model >= 1 && model <= 3) return uint8_t(model << kModelShift);
  }
  uint16_t port = inPortWord(kMachinePort);
  // The conditional binds last: PC-98 when the high byte is 0xFF or any of bits 3 to 7 is set. So
  // 0xFF00 and 0x0008 are PC-98, and 0x0007 is generic.
  return (port >> 8) == 0xFF || (port & 0xF8) ? kMachinePc98 : kMachineGeneric;
}

char* buildStartUrl(const StartOptions* o, const char* home) {
  if (!o->startUrl) return hostStrdup(home);
  if (!o->responseHeader) return startUrlFrom(o->startUrl);
  size_t skip = strnlen(o->startUrl, 8);
  const char* rest = o->startUrl + skip;
  // The sizeof counts both fixed parts and the ending NUL, so the example needs 11 + 5 + 5 = 21
  // bytes.
  size_t size = sizeof "ngres:///?" + strlen(rest) + strlen(o->responseHeader);
  char* url = static_cast<char*>(hostAlloc(size));
  if (url) snprintf(url, size, "ngres:///%s?%s", rest, o->responseHeader);
  return url;
}

int startUp(int argc, char** argv, char** startUrl, int* exitStatus) {
  setMachineType(detectMachineType(kMachineDetect));
  hostSetProgramArgs(argc, argv);
  // Has to come before readSettings, which builds the default definition path from the program
  // directory.
  takeProgramDir();
  StartOptions options;
  if (parseCommandLine(argc, argv, &options) != kCommandLineOk) {
    printUsage();
    *exitStatus = kUsageStatus;
    return -1;
  }
  if (readSettings(&options, exitStatus) != 0) return -1;
  // The second call lets the definition file force a type; a setting of kMachineDetect runs the
  // detection again.
  setMachineType(detectMachineType(machineTypeSetting()));
  if (!machineHasKeyboard()) return fail(tabiroText(kNoKeyboardText), 1, exitStatus);
  char prefix[kWorkPrefixMax + 1];
  if (hostInitWorkDirectory(workDirectoryBase(), prefix, sizeof prefix) != 0)
    return fail(tabiroText(kNoWorkDirectoryText), 1, exitStatus);
  setWorkPrefix(prefix);
  *startUrl = buildStartUrl(&options, homeUrl());
  if (*startUrl == nullptr) return fail(messageDocumentText(kMessageNoMemory), 1, exitStatus);
  // Comes last, so no failed start-up returns with a cache program loaded.
  loadConfiguredCache();
  return 0;
}

void shutDown() {
  releaseCacheProgram();
  hostRemoveWorkDirectory();
}

// The fixed message and status 1 come from fail, whose -1 is not needed here. The start URL string
// is not touched and stays with the caller.
int shutDownWithoutKeyboard() {
  shutDown();
  int status = 0;
  fail(tabiroText(kNoKeyboardText), 1, &status);
  return status;
}
