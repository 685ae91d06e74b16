// Loading pages into screens, the core's command handler, the URL prompt
// and the event step. A load or a close may free the view whose key
// handler called us; nothing here touches a view after handing it over.
#include "tabiro/core/navigation.h"

#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/textstream.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/bookmarks.h"
#include "tabiro/core/document.h"
#include "tabiro/core/fixed_pages.h"
#include "tabiro/core/history_item.h"
#include "tabiro/core/retrieval.h"
#include "tabiro/core/screens.h"
#include "common/url_forms.h"
#include "common/visible_text.h"

namespace {

const char kUrlPrompt[] = "URL>";

void lowerScheme(char* url) {
  for (size_t i = 0, n = urlSchemeLength(url); i < n; ++i)
    if (url[i] >= 'A' && url[i] <= 'Z') url[i] = char(url[i] | 0x20);
}

void releaseViewAndDocument(Screen* screen) {
  if (screen->view) {
    removeView(screen->view);
    destroyView(screen->view);
    screen->view = nullptr;
  }
  releaseDocument(screen->document);
  screen->document = nullptr;
}

void showDocument(Screen* screen, const HistoryItem* item, unsigned flags) {
  View* view = createView(screen->document);
  if (!view) return;
  screen->view = view;
  setViewScreen(view, screen);
  pushView(view);
  if (!(flags & NoHistory)) historyPush(screen->history, item->url);
}

void reloadWith(Screen* screen, unsigned flags) {
  HistoryItem* copy = copyHistoryItem(screen->item);
  loadItem(screen, copy, flags);
  releaseHistoryItem(copy);
}

void runShell() {
  const char* comspec = hostComspec();
  if (!comspec || !*comspec) return;
  char* argv[] = {const_cast<char*>(comspec), nullptr};
  ChildResult result;
  hostRunChild(comspec, argv, &result);
}

// One small handler per command id; ids the views handle have none.
void doSaveSrc(Screen* s) { saveDialog(s); }
void doSaveText(Screen* s) { saveTextDialog(s); }
void doShell(Screen*) {
  suspendDisplay();
  runShell();
  resumeDisplay();
}
void doPreviousPage(Screen* s) { loadUrl(s, historyBack(s->history), NoHistory); }
void doNextPage(Screen* s) { loadUrl(s, historyForward(s->history), NoHistory); }
void doAddBookmark(Screen* s) { addBookmark(s->document); }
void doShowBookmark(Screen* s) { loadUrl(s, bookmarkUrl(), 0); }
void doGoHome(Screen* s) { loadUrl(s, homeUrl(), 0); }
void doJump(Screen* s) { promptForUrl(s); }
void doReload(Screen* s) { reloadWith(s, BypassCache | NoHistory); }
void doReloadFresh(Screen* s) { reloadWith(s, BypassCache | NoProxyCache | NoHistory); }
void doHelp(Screen* s) { loadUrl(s, helpUrl(), 0); }
void doQuit(Screen*) { closeAllScreens(); }
void doCloseScreen(Screen* s) { closeScreen(s); }
void doRotateScreen(Screen*) { rotateScreen(); }

using CommandHandler = void (*)(Screen*);
struct CommandRow {
  CommandId id;
  CommandHandler handler;
};
// Looked up by id, so a row cannot slip to another command. The ids the
// views handle (moving through the text, the viewer menu) have no row.
constexpr CommandRow kHandlers[] = {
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
};

constexpr bool eachIdOnce() {
  for (const CommandRow& a : kHandlers)
    for (const CommandRow& b : kHandlers)
      if (&a != &b && a.id == b.id) return false;
  return true;
}
static_assert(eachIdOnce(), "one handler per command id");

CommandHandler handlerFor(int16_t command) {
  for (const CommandRow& row : kHandlers)
    if (row.id == command) return row.handler;
  return nullptr;
}

}  // namespace

void loadItem(Screen* screen, const HistoryItem* item, unsigned flags) {
  if (!screen || !item) return;
  // The copy comes first: item may be the screen's own, released below.
  HistoryItem* copy = copyHistoryItem(item);
  // Schemes are case-insensitive: one spelling for the programs and the cache.
  if (copy) lowerScheme(copy->url);
  const HistoryItem* wanted = copy ? copy : item;
  char* shown = visibleTextCopy(wanted->url);
  textPrintf(textStdout(), "\ngoto %s\n", shown ? shown : "");
  hostFree(shown);
  suspendDisplay();
  releaseViewAndDocument(screen);
  if (copy || screen->item != item) {
    releaseHistoryItem(screen->item);
    screen->item = copy;
  }
  screen->document = retrieveItem(wanted, flags);
  showDocument(screen, wanted, flags);
  resumeDisplay();
}

void loadUrl(Screen* screen, const char* url, unsigned flags) {
  if (!url) return;
  HistoryItem* item = makeHistoryItem(url, nullptr);
  loadItem(screen, item, flags);
  releaseHistoryItem(item);
}

// No URL would leave a screen without a page that no key could close.
Screen* openScreenWithUrl(const char* url, unsigned flags) {
  if (!url || !*url) return nullptr;
  Screen* screen = openScreen();
  loadUrl(screen, url, flags);
  return screen;
}

Screen* openScreenWithItem(const HistoryItem* item, unsigned flags) {
  if (!item) return nullptr;
  Screen* screen = openScreen();
  loadItem(screen, item, flags);
  return screen;
}

void promptForUrl(Screen* screen) {
  if (!screen) return;
  char line[kUrlLineSize];
  boundedCopy(line, kUrlLineSize - 1, screen->item ? screen->item->url : "");
  KeyEvent final = {};
  suspendDisplay();
  putString(kUrlPrompt);
  editLineHere(line, kUrlLineSize - 1, &final);
  resumeDisplay();
  if (!line[0]) return;
  char* url = typedUrlFrom(line);
  if (!url) return;
  if ((final.shift & kModifierMask) == kShiftBit)
    openScreenWithUrl(url, 0);
  else
    loadUrl(screen, url, 0);
  hostFree(url);
}

void runCoreCommand(Screen* screen, const KeyEvent* event) {
  if (!screen || !event || event->kind != 1) return;
  int16_t command = commandForKey(event->key, event->shift);
  if (CommandHandler handler = handlerFor(command)) handler(screen);
}

// No key can come any more (the terminal went away): every screen closes,
// so the run ends and shuts down as after Quit.
void handleNextEvent() {
  KeyEvent event = {};
  event.kind = 1;
  if (!waitKeyEvent(&event)) return closeAllScreens();
  deliverKey(&event);
}
