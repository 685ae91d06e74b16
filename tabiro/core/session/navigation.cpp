// The core's command handler, the URL prompt, the views' requests and the
// event step. A load or a close may free the view whose key handler
// called us; nothing here touches a view after handing it over.
#include "tabiro/core/session/navigation.h"

#include <cstdio>
#include <cstring>

#include "common/url_forms.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_code.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/session/bookmarks.h"
#include "tabiro/core/base/data_folder.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/session/form_field.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/page_info.h"
#include "tabiro/core/session/save_commands.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/child_failure.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

const char kUrlPrompt[] = "URL>";

// A page reached by POST is sent again only when the user says so, asked
// over the page on display.
bool repostAgreed(const PostBody* post) { return !post || askYesNo(tabiroText(kRepostText)); }


void reloadWith(Screen* screen, unsigned flags) {
  if (screen->item && !repostAgreed(screen->item->post)) return;
  ReadingPosition at;
  bool kept = readingPosition(screen, &at);
  HistoryItem* copy = copyHistoryItem(screen->item);
  loadItemAt(screen, copy, flags, kept ? &at : nullptr);
  releaseHistoryItem(copy);
}

// Back and Forward: the entry's page at the row it had when it was left.
// A page reached by POST is asked for first; refused, the step is undone.
// At either end the bottom line says there is nowhere to go.
void goToEntry(Screen* screen, const char* (*step)(HistoryRing*),
               const char* (*undo)(HistoryRing*), TabiroText atTheEnd) {
  keepReadingPosition(screen);
  const char* url = step(screen->history);
  if (!url) return showBottomNote(tabiroText(atTheEnd));
  const PostBody* post = historyPost(screen->history);
  if (!repostAgreed(post)) {
    undo(screen->history);
    return;
  }
  HistoryItem* item = makePostItem(url, nullptr, post);
  loadItemAt(screen, item, NoHistory | FromHistory, historyPosition(screen->history));
  releaseHistoryItem(item);
}

// "画面 k/n" for a moment after the switch.
void sayScreenNumber() {
  int k = 0, n = 0;
  if (screenNumber(viewScreen(currentView()), &k, &n) != 0) return;
  char note[32];
  snprintf(note, sizeof note, tabiroText(kScreenNumberText), k, n);
  showBottomNote(note);
}

void runShell() {
  const char* comspec = hostComspec();
  if (!comspec || !*comspec) return;
  char* argv[] = {const_cast<char*>(comspec), nullptr};
  ChildResult result{};
  int ran = hostRunChild(comspec, argv, &result);
  terminalDropTypedKeys();
  if (ran != 0) return;
  // A shell that could not start says why; the redraw must not wipe it.
  if (result.termination == kChildNormal && result.status != 0) tellChildFailure(result.status);
}

// One small handler per command id; ids the views handle have none.
void doSaveSrc(Screen* s) { saveDialog(s); }
void doSaveText(Screen* s) { saveTextDialog(s); }
void doShell(Screen*) {
  suspendDisplay();
  runShell();
  resumeDisplay();
}
void doPreviousPage(Screen* s) { goToEntry(s, historyBack, historyForward, kNoEarlierPageText); }
void doNextPage(Screen* s) { goToEntry(s, historyForward, historyBack, kNoLaterPageText); }
// A note of text with what stands in the way of the user's data, cut to
// the bottom line.
void noteDataProblem(TabiroText text, const DataProblem& why) {
  char reason[kTextColumns * 2];
  dataProblemText(why, reason, sizeof reason);
  char note[kTextColumns * 3];
  snprintf(note, sizeof note, tabiroText(text), reason);
  note[textCutLength(hostTextCode(), note, size_t(screenTextColumns()))] = '\0';
  showBottomNote(note);
}
void doAddBookmark(Screen* s) {
  DataProblem why;
  if (addBookmark(s->document, &why) == 0) {
    showBottomNote(tabiroText(kBookmarkAddedText));
    return;
  }
  noteDataProblem(kBookmarkFailedText, why);
}
// The shipped page stands in for one that cannot be used, and says why.
void doShowBookmark(Screen* s) {
  DataProblem why;
  const char* url = bookmarkUrl(&why);
  loadUrl(s, url, 0);
  if (why.folder != kFolderPrivate || why.file) noteDataProblem(kBookmarkNotShownText, why);
}
void doGoHome(Screen* s) { loadUrl(s, homeUrl(), 0); }
void doJump(Screen* s) { promptForUrl(s); }
void doReload(Screen* s) { reloadWith(s, BypassCache | NoHistory); }
void doReloadFresh(Screen* s) { reloadWith(s, BypassCache | NoProxyCache | NoHistory); }
void doHelp(Screen* s) { loadUrl(s, helpUrl(), 0); }
void doQuit(Screen*) { closeAllScreens(); }
void doCloseScreen(Screen* s) { closeScreen(s); }
void doRotateScreen(Screen*) {
  rotateScreen();
  sayScreenNumber();
}
void doPageInfo(Screen* s) { showPageInfo(s); }
void doRedraw(Screen*) { repaintDisplay(); }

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
};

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

void promptForUrl(Screen* screen) {
  if (!screen) return;
  char line[kUrlLineSize];
  const char* current = screen->item ? screen->item->url : "";
  boundedCopy(line, kUrlLineSize - 1, current);
  KeyEvent final = {};
  if (askOnBottomLine(kUrlPrompt, line, kUrlLineSize - 1, &final) != kEditTaken || !line[0]) return;
  bool newScreen = (final.shift & kModifierMask) == kShiftBit;
  // The page already on screen: loading it again would only add a history entry.
  if (!newScreen && strcmp(line, current) == 0) return;
  char* url = typedUrlFrom(line);
  if (!url) return;
  if (newScreen)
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

void handleViewRequest(Screen* screen, const ViewRequest& request) {
  switch (request.kind) {
    case ViewRequestKind::kKey: return runCoreCommand(screen, request.event);
    case ViewRequestKind::kSave: return saveDialog(screen);
    case ViewRequestKind::kFollow: break;
  }
  HistoryItem* item = makeHistoryItem(request.url, request.referrer);
  if (!item) return;
  if (request.newScreen)
    openScreenWithItem(item, 0);
  else if (screen)
    loadItem(screen, item, 0);
  releaseHistoryItem(item);
}

// No key can come any more (the terminal went away): every screen closes,
// so the run ends and shuts down as after Quit.
void handleNextEvent() {
  KeyEvent event = {};
  event.kind = 1;
  if (!waitKeyEvent(&event)) return closeAllScreens();
  deliverKey(&event);
}
