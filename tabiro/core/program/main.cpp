// tabiro: start-up, then the screens until none is left, then shutdown.
#include "platform/console_filter.h"
#include "platform/locale_code.h"
#include "platform/locale_text.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "tabiro/core/program/browser.h"
#include "tabiro/core/program/dump.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/navigation.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/program/command_line.h"
#include "tabiro/core/program/startup.h"

namespace {

void redrawOnResize(int, int) { showAtNewWidth(); }

int run(int argc, char** argv) {
  StartOptions options;
  int status = 0;
  if (takeCommandLine(argc, argv, &options, &status) != 0) return status;
  if (options.mode == kStartDump || options.mode == kStartSource) return runDump(&options);
  char* startUrl = nullptr;
  if (startUp(&options, &startUrl, &status) != 0) return status;
  // Start-up has made sure there is a keyboard; the terminal is given back
  // at every exit, signals included.
  if (terminalOpen() != 0) {
    hostFree(startUrl);
    return shutDownWithoutKeyboard();
  }
  setTerminalResizeHandler(redrawOnResize);
  openScreenWithUrl(startUrl, 0);
  hostFree(startUrl);
  while (screenCount() > 0) handleNextEvent();
  // The user's own screen comes back before shutdown prints anything.
  terminalClose();
  shutDown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  useLocaleTextCode();  // UTF-8 from the converter to the screen on a UTF-8 terminal
  installConsoleFilter();
  installLocaleOutput();
  Browser browser;
  openBrowser(&browser);
  useBrowser(&browser);
  int status = run(argc, argv);
  useBrowser(nullptr);
  closeBrowser(&browser);
  return status;
}
