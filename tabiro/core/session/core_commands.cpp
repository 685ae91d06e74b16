// The core's command table: each command id the command table gives to
// the core has exactly one handler row, checked at compile time. A list
// over the page stays for the commands on screens and the display.
#include "tabiro/core/session/core_commands.h"

#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/bookmark_commands.h"
#include "tabiro/core/session/display_commands.h"
#include "tabiro/core/session/form_field.h"
#include "tabiro/core/session/history_moves.h"
#include "tabiro/core/session/lists.h"
#include "tabiro/core/session/page_commands.h"
#include "tabiro/core/session/page_info.h"
#include "tabiro/core/session/save_commands.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/view_table.h"

namespace {

// One small handler per command id; ids the views handle have none.
void doSaveSrc(Screen* s) { saveDialog(s); }
void doSaveText(Screen* s) { saveTextDialog(s); }
void doShell(Screen*) { runShellCommand(); }
void doPreviousPage(Screen* s) { goBack(s); }
void doNextPage(Screen* s) { goForward(s); }
void doAddBookmark(Screen* s) { addBookmarkHere(s); }
void doShowBookmark(Screen* s) { showBookmarks(s); }
void doGoHome(Screen* s) { goHome(s); }
void doJump(Screen* s) { promptForUrl(s); }
void doReload(Screen* s) { reloadPage(s, BypassCache | NoHistory); }
void doReloadFresh(Screen* s) { reloadPage(s, BypassCache | NoProxyCache | NoHistory); }
void doHelp(Screen* s) { showHelp(s); }
void doQuit(Screen*) { closeAllScreens(); }
void doCloseScreen(Screen* s) { closeScreen(s); }
void doRotateScreen(Screen*) { showNextScreen(); }
void doPageInfo(Screen* s) { showPageInfo(s); }
void doRedraw(Screen*) { repaintDisplay(); }
void doHistoryList(Screen* s) { showHistoryList(s); }
void doLinkList(Screen* s) { showLinkList(s); }
void doScreenList(Screen* s) { showScreenList(s); }
void doViewSource(Screen* s) { showPageSource(s); }
void doSuspend(Screen*) { suspendBrowser(); }

using CommandHandler = void (*)(Screen*);
struct HandlerRow {
  CommandId id;
  CommandHandler handler;
};
// Looked up by id, so a row cannot slip to another command. Exactly the
// commands the command table gives to the core have a row; the ones the
// views carry out have none.
constexpr HandlerRow kHandlers[] = {
    {kCmdSaveSrc, doSaveSrc},
    {kCmdSaveText, doSaveText},
    {kCmdShell, doShell},
    {kCmdGoPreviousPage, doPreviousPage},
    {kCmdGoNextPage, doNextPage},
    {kCmdAddBookmark, doAddBookmark},
    {kCmdShowBookmark, doShowBookmark},
    {kCmdGoHome, doGoHome},
    {kCmdJump, doJump},
    {kCmdReload, doReload},
    {kCmdReloadWithoutProxyCache, doReloadFresh},
    {kCmdHelp, doHelp},
    {kCmdQuit, doQuit},
    {kCmdCloseScreen, doCloseScreen},
    {kCmdRotateScreen, doRotateScreen},
    {kCmdPageInfo, doPageInfo},
    {kCmdRedraw, doRedraw},
    {kCmdFormField, formFieldCommand},
    {kCmdHistoryList, doHistoryList},
    {kCmdLinkList, doLinkList},
    {kCmdViewSource, doViewSource},
    {kCmdScreenList, doScreenList},
    {kCmdSuspend, doSuspend},
};

// Commands that leave a list over the page in place: they act on the
// screens or the display, not on the page. Any other closes the list and
// acts on the page under it; Back only closes it (the page is what it
// goes back to).
bool keepsList(int16_t command) {
  switch (command) {
    case kCmdRotateScreen:
    case kCmdRedraw:
    case kCmdShell:
    case kCmdSuspend:
    case kCmdQuit:
    case kCmdCloseScreen: return true;
    default: return false;
  }
}

constexpr int handlerRows(CommandId id) {
  int n = 0;
  for (const HandlerRow& row : kHandlers) n += row.id == id;
  return n;
}

constexpr bool oneHandlerPerCoreCommand() {
  for (const HandlerRow& row : kHandlers)
    if (row.id < 0 || row.id >= kCommandCount) return false;
  for (const CommandRow& command : kCommandRows)
    if (handlerRows(command.id) != (command.place == kInCore ? 1 : 0)) return false;
  return true;
}
static_assert(oneHandlerPerCoreCommand(), "one handler for each core command, none for the views'");

CommandHandler handlerFor(int16_t command) {
  for (const HandlerRow& row : kHandlers)
    if (row.id == command) return row.handler;
  return nullptr;
}

}  // namespace

void runCoreCommand(Screen* screen, const KeyEvent* event) {
  if (!screen || !event || event->kind != 1) return;
  int16_t command = commandForKey(event->key, event->shift);
  CommandHandler handler = handlerFor(command);
  if (!handler) return;
  if (screen->listView && !keepsList(command)) {
    closeScreenList(screen);
    if (command == kCmdGoPreviousPage) return;
  }
  handler(screen);
}
