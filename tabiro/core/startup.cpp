// Start-up in its fixed order (machine type, command line, definition
// file, forced machine type, work directory, start URL, cache program),
// and the end of the run.
#include "tabiro/core/startup.h"

#include <cstdio>
#include <cstring>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/machine_calls.h"
#include "platform/terminal.h"
#include "platform/textstream.h"
#include "platform/workdir.h"
#include "tabiro/config/definition_file.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"
#include "tabiro/core/cache_client.h"
#include "tabiro/core/file_names.h"
#include "tabiro/core/fixed_pages.h"

namespace {

// Shift_JIS, the pieces in order.
const char* const kUsage[] = {
    "TABIRO on KUMO v0.4j  for PC-98x1/PC-88VA\n\n",
    "\x8F\x91\x8E\xAE\x81" "F TABIRO [option] url\n",  // 書式：
    "       URL\n"
    "         http://host.domain:port/path/name  \n"
    "         file:///d:/path/name               (\x83\x8D\x81[\x83J\x83\x8B\x83t\x83@\x83"
    "C\x83\x8B)\n\n",  // ローカルファイル
    "       \x83I\x83v\x83V\x83\x87\x83\x93\n",  // オプション
    "         /C\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B\x96\xBC  \x90\xDD\x92\xE8\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8Ew\x92\xE8\n\n",  // /C設定ファイル名  設定ファイルを指定
    "       \x8BN\x93\xAE\x8C\xE3[HELP]\x82\xDC\x82\xBD\x82\xCD[?]\x83L\x81[\x82\xC5\x91\x80\x8D"
    "\xEC\x95\xFB\x96@\x82\xF0\x95\x5C\x8E\xA6\n",  // 起動後[HELP]または[?]キーで操作方法を表示
    "       TABIRO \x82\xC6\x93\xAF\x82\xB6\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xC9 "
    "TABIRO.DEF/TBHELP.TXT/MYHOME.HTM\x82\xAA\x95K\x97v\x81" "B\n\n",
};

const char kCacheLoadFailed[] =  // [キャッシュプログラムをロードできません。]
    "[\x83L\x83\x83\x83" "b\x83V\x83\x85\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x83\x8D\x81["
    "\x83h\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B]\a\n";
const char kNoWorkDirectory[] =  // [作業ディレクトリを作れません。]
    "[\x8D\xEC\x8B\xC6\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xF0\x8D\xEC\x82\xEA\x82\xDC"
    "\x82\xB9\x82\xF1\x81" "B]\a\n";
const char kNoKeyboard[] =  // [このマシンにはキーボードがありません。]
    "[\x82\xB1\x82\xCC\x83}\x83V\x83\x93\x82\xC9\x82\xCD\x83L\x81[\x83{\x81[\x83h\x82\xAA\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B]\a\n";

// The definition file's special settings belong to the console (key
// bindings) and to the media types (extension rules).
constexpr SpecialSetting kSpecialSettings[] = {
    {1, addBindingLine},
    {11, addExtensionRule},
};

bool isOption(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

// One option; false for a letter we do not know (or none).
bool takeOption(const char* arg, StartOptions* out) {
  switch (arg[1] | 0x20) {
    case 'c': out->definitionFile = arg + 2; return true;
    case 'd': out->dFlag = true; return true;
    case 'r': out->responseHeader = arg + 2; return true;
    default: return false;
  }
}

// The exit status of a definition-file result: its low 8 bits, but never
// 0, which would report the failure as success (line 256, 512, ...).
int definitionStatus(int16_t result) {
  int status = result & 0xFF;
  return status ? status : 255;
}

int readSettings(const StartOptions* o, int* exitStatus) {
  char defaultPath[kPathField];
  programDirPath("TABIRO.DEF", defaultPath);
  const char* path = o->definitionFile ? o->definitionFile : defaultPath;
  int code = kDefNormal;
  int16_t result = readDefinitionFile(path, kSpecialSettings, &code);
  if (result != 0) reportDefinitionError(path, result, code);
  completeSettings();
  if (result == 0) return 0;
  *exitStatus = definitionStatus(result);
  return -1;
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

void loadConfiguredCache() {
  const char* program = cacheProgram();
  if (!program) return;
  if (loadCacheProgram(program, cacheProgramOptions(), cacheInterrupt()) != 0) {
    textPuts(kCacheLoadFailed, textStdout());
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
  if (!out->startUrl) out->responseHeader = nullptr;
  return kCommandLineOk;
}

void printUsage() {
  for (const char* piece : kUsage) textPuts(piece, textStdout());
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

int buildStartUrl(const StartOptions* o, const char* home, char* out, size_t size) {
  if (!o->startUrl) return boundedCopy(out, size, home) < size ? 0 : -1;
  if (!o->responseHeader) return boundedCopy(out, size, o->startUrl) < size ? 0 : -1;
  size_t skip = strnlen(o->startUrl, 8);
  int n = snprintf(out, size, "ngres:///%s?%s", o->startUrl + skip, o->responseHeader);
  return n >= 0 && size_t(n) < size ? 0 : -1;
}

int startUp(int argc, char** argv, char* startUrl, size_t size, int* exitStatus) {
  setMachineType(detectMachineType(kMachineDetect));
  hostSetProgramArgs(argc, argv);
  takeProgramDir();
  StartOptions options;
  if (parseCommandLine(argc, argv, &options) != kCommandLineOk) {
    printUsage();
    *exitStatus = kUsageStatus;
    return -1;
  }
  if (readSettings(&options, exitStatus) != 0) return -1;
  setMachineType(detectMachineType(machineTypeSetting()));
  if (!machineHasKeyboard()) return fail(kNoKeyboard, 1, exitStatus);
  char prefix[kWorkPrefixMax + 1];
  if (hostInitWorkDirectory(workDirectoryBase(), prefix, sizeof prefix) != 0)
    return fail(kNoWorkDirectory, 1, exitStatus);
  setWorkPrefix(prefix);
  if (buildStartUrl(&options, homeUrl(), startUrl, size) != 0) {
    printUsage();  // a /R start URL that does not fit its buffer
    *exitStatus = kUsageStatus;
    return -1;
  }
  loadConfiguredCache();
  return 0;
}

void shutDown() {
  releaseCacheProgram();
  hostRemoveWorkDirectory();
}

int shutDownWithoutKeyboard() {
  shutDown();
  int status = 0;
  fail(kNoKeyboard, 1, &status);
  return status;
}
