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
#include "tabiro/core/page/document.h"
#include "tabiro/core/session/lists.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/base/own_urls.h"
#include "tabiro/core/page/view_source.h"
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

// The history's entry now current (at url), shown as Back and Forward
// show it: its page at the row it had when it was left. A page reached by
// POST is asked for first; refused, entry `was` is current again.
void showEntry(Screen* screen, const char* url, int was) {
  const PostBody* post = historyPost(screen->history);
  if (!repostAgreed(post)) {
    historyGoTo(screen->history, was);
    return;
  }
  HistoryItem* item = makePostItem(url, nullptr, post);
  loadItemAt(screen, item, NoHistory | FromHistory, historyPosition(screen->history));
  releaseHistoryItem(item);
}

// Back and Forward. At either end the bottom line says there is nowhere
// to go.
void goToEntry(Screen* screen, const char* (*step)(HistoryRing*), TabiroText atTheEnd) {
  keepReadingPosition(screen);
  int was = historyCurrentIndex(screen->history);
  const char* url = step(screen->history);
  if (!url) return showBottomNote(tabiroText(atTheEnd));
  showEntry(screen, url, was);
}

// The history list's choice: entry i (from the oldest), as Back and
// Forward would reach it; the entry on display is only shown again.
void goToHistoryIndex(Screen* screen, int i) {
  int was = historyCurrentIndex(screen->history);
  if (i == was) return;
  keepReadingPosition(screen);
  if (const char* url = historyGoTo(screen->history, i)) showEntry(screen, url, was);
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
void doPreviousPage(Screen* s) { goToEntry(s, historyBack, kNoEarlierPageText); }
void doNextPage(Screen* s) { goToEntry(s, historyForward, kNoLaterPageText); }
// A note of text with what stands in the way of the user's data, cut to
// the bottom line.
void noteDataProblem(TabiroText text, const DataProblem& why) {
  char reason[kRowTextField];
  dataProblemText(why, reason, sizeof reason);
  char note[2 * kRowTextField];
  snprintf(note, sizeof note, tabiroText(text), reason);
  note[hostColumnsCut(note, screenTextColumns())] = '\0';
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
void doHistoryList(Screen* s) { showHistoryList(s); }
void doLinkList(Screen* s) { showLinkList(s); }
void doScreenList(Screen* s) { showScreenList(s); }
// The source of the page on display, in a history entry of its own, at
// the URL its bytes came from (after a redirect, the server's). A source
// has no source of its own.
void doViewSource(Screen* s) {
  const Document* page = s->document;
  bool hasSource = page && page->url && !isViewSourceUrl(page->url);
  char* url = hasSource ? viewSourceUrlOf(page->url) : nullptr;
  Document* source = url ? sourceDocument(page, url) : nullptr;
  if (source)
    showMadeDocument(s, url, source);
  else
    showBottomNote(tabiroText(kNoSourceText));
  hostFree(url);
}
// CTRL+Z: the display put away while the job is stopped, drawn again
// when it goes on.
void doSuspend(Screen*) {
  suspendDisplay();
  terminalSuspend();
  resumeDisplay();
}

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

// The list's choice of a screen: that screen on display as it was.
void goToScreen(Screen* from, int slot) {
  Screen* to = slot >= 0 && slot < kScreenSlots ? screenTable().slots[slot] : nullptr;
  if (!to || to == from) return;
  bringViewToDisplay(shownView(to));
  sayScreenNumber();
}

// One of the browser's own URLs followed: from a list or a page of this
// machine it is carried out; any other is refused as a load would refuse
// a scheme it does not fetch.
void followOwnUrl(Screen* screen, const HistoryItem* item, bool fromList) {
  OwnUrl own = parseOwnUrl(item->url);
  if (!fromList && !ownUrlReachable(item->referrer)) own.kind = OwnUrlKind::kNone;
  switch (own.kind) {
    case OwnUrlKind::kHistoryEntry: return goToHistoryIndex(screen, own.number);
    case OwnUrlKind::kScreen: return goToScreen(screen, own.number);
    case OwnUrlKind::kBookmarks: return doShowBookmark(screen);
    case OwnUrlKind::kList:
    case OwnUrlKind::kNone: return loadItem(screen, item, 0);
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
  CommandHandler handler = handlerFor(command);
  if (!handler) return;
  if (screen->listView && !keepsList(command)) {
    closeScreenList(screen);
    if (command == kCmdGoPreviousPage) return;
  }
  handler(screen);
}

void handleViewRequest(Screen* screen, const ViewRequest& request) {
  switch (request.kind) {
    case ViewRequestKind::kKey: return runCoreCommand(screen, request.event);
    case ViewRequestKind::kSave:
      closeScreenList(screen);
      return saveDialog(screen);
    case ViewRequestKind::kFollow: break;
  }
  // A link of a list is the page's: it goes from the page, which comes
  // back first.
  bool fromList = screen && screen->listView;
  const char* referrer = request.referrer;
  if (fromList) {
    referrer = screen->document ? screen->document->url : nullptr;
    closeScreenList(screen);
  }
  HistoryItem* item = makeHistoryItem(request.url, referrer);
  if (!item) return;
  if (isOwnUrl(item->url))
    followOwnUrl(screen, item, fromList);
  else if (request.newScreen)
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
