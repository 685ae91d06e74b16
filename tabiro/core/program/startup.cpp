// Start-up in its fixed order (machine type, definition file, forced
// machine type, work directory, start URL, cache program), and the end
// of the run.
#include "tabiro/core/program/startup.h"

#include "platform/console_filter.h"
#include "platform/limits.h"
#include "platform/machine_calls.h"
#include "platform/terminal.h"
#include "platform/textstream.h"
#include "platform/workdir.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/fetch/netgrab_run.h"
#include "tabiro/core/program/browser.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/program/command_line.h"
#include "tabiro/core/program/settings_files.h"
#include "tabiro/texts.h"

namespace {

bool machineHasKeyboard() {
  uint8_t family = machineFamily();
  return (family == kFamilyPc88va || family == kFamilyPc98) && terminalHasKeyboard();
}

// Returning -1 lets a caller end start-up in one statement, with the message written and the
// status set together.
int fail(const char* message, int status, int* exitStatus) {
  textPuts(message, textStderr());
  textFlush(textStderr());
  *exitStatus = status;
  return -1;
}

int takeWorkDirectory(int* exitStatus) {
  char prefix[kWorkPrefixMax + 1];
  if (hostInitWorkDirectory(workDirectoryBase(), prefix, sizeof prefix) != 0)
    return fail(tabiroText(kNoWorkDirectoryText), 1, exitStatus);
  setWorkPrefix(prefix);
  return 0;
}

// Having no cache program configured is normal and silent. A failed load is only reported, on
// standard output, and the run goes on without the cache.
void loadConfiguredCache() {
  const char* program = cacheProgram();
  if (!program) return;
  if (loadCacheProgram(program, cacheProgramOptions(), cacheInterrupt()) != 0) {
    textPuts(tabiroText(kCacheLoadFailedText), textStdout());
    textFlush(textStdout());
  }
}

}  // namespace

uint8_t detectMachineType(uint8_t value) {
  if (value != kMachineDetect) return value;
  // Both jump words must match before the model word is trusted; otherwise the port decides.
  if (peekWord(kRomSegment, kRomJumpSegment) == kRomJumpTarget &&
      peekWord(kRomSegment, kRomJumpOffset) == 0) {
    // The ROM holds the model negated, and only the low byte counts: FFFEh gives 2. A result
    // outside 1 to 3 falls through to the port test.
    uint8_t model = uint8_t(-peekWord(kRomSegment, kRomModelWord));
    if (model >= 1 && model <= 3) return uint8_t(model << kModelShift);
  }
  uint16_t port = inPortWord(kMachinePort);
  // A high byte of FFh or any of bits 3 to 7 means PC-98: 0008h does, 0007h is generic.
  return (port >> 8) == 0xFF || (port & 0xF8) ? kMachinePc98 : kMachineGeneric;
}

int startUp(const StartOptions* options, char** startUrl, int* exitStatus) {
  setMachineType(detectMachineType(kMachineDetect));
  if (readSettings(options, exitStatus) != 0) return -1;
  // The settings are known only now, so their machine type replaces the detected one;
  // kMachineDetect there runs the detection again.
  setMachineType(detectMachineType(machineTypeSetting()));
  // A run in a pipe is told of the dump, not of a missing keyboard.
  if (!terminalHasKeyboard()) return fail(tabiroText(kNoTerminalInputText), 1, exitStatus);
  if (!terminalHasScreen()) return fail(tabiroText(kNoTerminalOutputText), 1, exitStatus);
  if (!machineHasKeyboard()) return fail(tabiroText(kNoKeyboardText), 1, exitStatus);
  // Made only after the terminal and keyboard checks, so a run they refuse creates no work
  // directory.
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

// Needs the current browser for its fetcher, so it must run before main calls useBrowser(nullptr).
// The work directory goes last, after the cache and fetch programs have been ended.
void shutDown() {
  releaseCacheProgram();
  endFetchProgram(&browser().fetcher);
  hostRemoveWorkDirectory();
}

int shutDownWithoutKeyboard() {
  shutDown();
  int status = 0;
  // Only the status matters here, always 1; the -1 is dropped.
  fail(tabiroText(kNoKeyboardText), 1, &status);
  return status;
}
