// Loading pages into screens, the core's command handler, the URL prompt
// and the event step. A load or a close may free the view whose key
// handler called us; nothing here touches a view after handing it over.
#include "tabiro/core/navigation.h"

#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "common/url_forms.h"
#include "platform/bounded.h"
#include "platform/env.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/back_cache.h"
#include "tabiro/core/bookmarks.h"
#include "tabiro/core/cache_client.h"
#include "tabiro/core/data_folder.h"
#include "tabiro/core/document.h"
#include "tabiro/core/fixed_pages.h"
#include "tabiro/core/fragments.h"
#include "tabiro/core/history_item.h"
#include "tabiro/core/local_reach.h"
#include "tabiro/core/retrieval.h"
#include "tabiro/core/screens.h"
#include "common/visible_text.h"
#include "tabiro/texts.h"
#include "tabiro/core/page_info.h"
#include "tabiro/core/form_field.h"
#include "tabiro/core/refresh.h"
#include "tabiro/core/save_commands.h"
#include "tabiro/core/finished_page.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/child_failure.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

const char kUrlPrompt[] = "URL>";

void lowerScheme(char* url) {
  for (size_t i = 0, n = urlSchemeLength(url); i < n; ++i)
    url[i] = asciiLower(url[i]);
}

// The page left stays prepared for Back and Forward where it can.
void releaseViewAndDocument(Screen* screen) {
  if (screen->view) {
    removeView(screen->view);
    destroyView(screen->view);
    screen->view = nullptr;
  }
  keepDocument(screen->history, screen->item, screen->document);
  screen->document = nullptr;
}

// Back and Forward show a kept page as it was; a reload drops the kept
// copy and fetches; any other load fetches.
Document* documentFor(const Screen* screen, const HistoryItem* fetched, unsigned flags) {
  if (flags & BypassCache) releaseDocument(takeKeptDocument(screen->history, fetched->url));
  Document* kept = (flags & FromHistory) ? takeKeptDocument(screen->history, fetched->url) : nullptr;
  return kept ? kept : retrieveItem(fetched, flags);
}

// Where the reader is in the screen's page, as the history keeps it.
bool readingPosition(const Screen* screen, ReadingPosition* out) {
  SavedPosition at;
  if (!screen->view || !viewReadingPosition(screen->view, &at)) return false;
  *out = ReadingPosition{at.lineOffset, at.rowIndex, true};
  return true;
}

// The page being left keeps where the reader was, for Back and Forward.
void keepReadingPosition(Screen* screen) {
  ReadingPosition at;
  if (readingPosition(screen, &at)) historyKeepPosition(screen->history, at);
}

// Fragment names are cut to what the bottom line holds beside the note.
constexpr size_t kNoteFragmentMax = 40;

void noteUnknownFragment(const char* fragment) {
  char shown[kNoteFragmentMax + 1];
  char name[kNoteFragmentMax * 3 + 1];
  boundedCopy(name, sizeof name, fragment);
  readableUrl(name, shown, sizeof shown);
  shown[textCutLength(hostTextCode(), shown, kNoteFragmentMax)] = '\0';
  char note[kNoteFragmentMax + 64];
  snprintf(note, sizeof note, tabiroText(kNoAnchorText), shown);
  showBottomNote(note);
}

// A page with a text on display, under which a note can stand.
bool showsText(const Document* doc) {
  if (doc->kind == kTextDocument) return true;
  return doc->kind == kHtmlDocument && doc->preparationFailure == nullptr;
}

// Where a page opens: at the kept position, else at the fragment's anchor,
// else at the top. False when the fragment names no anchor of the page.
bool placeView(Screen* screen, const char* fragment, const ReadingPosition* at) {
  if (!screen->view) return true;
  if (at) {
    placeViewAt(screen->view, SavedPosition{at->lineOffset, at->rowIndex});
    return true;
  }
  long row = fragment ? anchorRow(screen->document, fragment) : 0;
  placeViewAtRow(screen->view, row < 0 ? 0 : row);
  return row >= 0;
}

// One note under a page just loaded: a cut body first, then a fragment
// the page lacks, then what the cache has to say, then what the fetch
// program went without (both wait for a page they can stand on).
void showLoadNote(const Document* doc, bool fragmentFound, const char* hash) {
  if (doc->bodyCut) {
    showBottomNote(tabiroText(kBodyCutText));
  } else if (!fragmentFound && doc->kind != kMessageDocument) {
    noteUnknownFragment(hash + 1);
  } else if (showsText(doc)) {
    const char* note = takeCacheNotice();
    if (!note) note = takeFetchNotice();
    if (note) showBottomNote(note);
  }
}

void showDocument(Screen* screen, const HistoryItem* item, unsigned flags) {
  View* view = makeView(screen->document);
  if (!view) return;
  screen->view = view;
  setViewScreen(view, screen);
  if (flags & NoHistory) return;
  historyPushPost(screen->history, item->url, item->post);
  dropForgottenDocuments(screen->history);
}

// A page reached by POST is sent again only when the user says so, asked
// over the page on display.
bool repostAgreed(const PostBody* post) { return !post || askYesNo(tabiroText(kRepostText)); }

// The URL names the page on display (its fragment aside), as loaded or as
// the server answered after a redirect.
bool namesDocumentShown(const Screen* screen, const char* url) {
  const Document* doc = screen->document;
  if (!doc || !screen->view || (doc->kind != kHtmlDocument && doc->kind != kTextDocument)) return false;
  const char* hash = urlFragment(url);
  size_t length = hash ? size_t(hash - url) : strlen(url);
  auto same = [&](const char* other) {
    if (!other) return false;
    const char* h = urlFragment(other);
    size_t n = h ? size_t(h - other) : strlen(other);
    return n == length && memcmp(other, url, length) == 0;
  };
  return same(doc->url) || (screen->item && same(screen->item->url));
}

// A move inside the page on display: no fetch, a history entry of its own.
void moveWithinDocument(Screen* screen, HistoryItem* wanted, unsigned flags, const ReadingPosition* at) {
  if (!(flags & NoHistory)) {
    keepReadingPosition(screen);
    historyPush(screen->history, wanted->url);
    dropForgottenDocuments(screen->history);
  }
  if (wanted != screen->item) {
    releaseHistoryItem(screen->item);
    screen->item = wanted;
  }
  const char* hash = urlFragment(wanted->url);
  const char* fragment = hash ? hash + 1 : nullptr;
  if (!placeView(screen, fragment, at)) noteUnknownFragment(fragment);
}

// The item as it is fetched: the fragment is never sent, nor part of the
// cache key.
HistoryItem* fetchedItem(const HistoryItem* wanted) {
  char* url = urlWithoutFragment(wanted->url);
  HistoryItem* item = url ? makePostItem(url, wanted->referrer, wanted->post) : nullptr;
  hostFree(url);
  return item;
}

void loadItemAt(Screen* screen, const HistoryItem* item, unsigned flags, const ReadingPosition* at);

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
void goToEntry(Screen* screen, const char* (*step)(HistoryRing*),
               const char* (*undo)(HistoryRing*)) {
  keepReadingPosition(screen);
  const char* url = step(screen->history);
  if (!url) return;
  const PostBody* post = historyPost(screen->history);
  if (!repostAgreed(post)) {
    undo(screen->history);
    return;
  }
  HistoryItem* item = makePostItem(url, nullptr, post);
  loadItemAt(screen, item, NoHistory | FromHistory, historyPosition(screen->history));
  releaseHistoryItem(item);
}

// With every slot in use the user is told, instead of nothing happening.
Screen* openScreenOrSay() {
  Screen* screen = openScreen();
  if (!screen && screenCount() >= kScreenSlots) showBottomNote(tabiroText(kNoMoreScreensText));
  return screen;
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
void doPreviousPage(Screen* s) { goToEntry(s, historyBack, historyForward); }
void doNextPage(Screen* s) { goToEntry(s, historyForward, historyBack); }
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

namespace {

void loadItemAt(Screen* screen, const HistoryItem* item, unsigned flags, const ReadingPosition* at) {
  if (!screen || !item) return;
  // The copy comes first: item may be the screen's own, released below.
  HistoryItem* copy = copyHistoryItem(item);
  if (!copy) return;
  // Schemes are case-insensitive: one spelling for the programs and the cache.
  lowerScheme(copy->url);
  const char* hash = urlFragment(copy->url);
  // A reload always fetches; a fragment or a kept row of the page on
  // display only moves the view.
  if (!(flags & BypassCache) && (hash || at) && namesDocumentShown(screen, copy->url))
    return moveWithinDocument(screen, copy, flags, at);
  HistoryItem* fetched = fetchedItem(copy);
  if (!fetched) return releaseHistoryItem(copy);
  if (!(flags & NoHistory)) keepReadingPosition(screen);
  char* shown = visibleTextCopy(copy->url);
  textPrintf(textStdout(), "\ngoto %s\n", shown ? shown : "");
  hostFree(shown);
  suspendDisplay();
  releaseViewAndDocument(screen);
  releaseHistoryItem(screen->item);
  screen->item = copy;
  screen->document = documentFor(screen, fetched, flags);
  releaseHistoryItem(fetched);
  showDocument(screen, copy, flags);
  hash = urlFragment(copy->url);
  bool found = placeView(screen, hash ? hash + 1 : nullptr, at);
  if (screen->view) pushView(screen->view);
  resumeDisplay();
  showLoadNote(screen->document, found, hash);
  // A new page only: Back, Forward and Reload show a refreshing page itself.
  if (!(flags & NoHistory)) followRefresh(screen);
}

// A link from a page of the network to a file of this machine is
// followed only on a yes, asked over the page with the URL in view.
bool reachAgreed(const HistoryItem* item) {
  switch (localReach(item->referrer, item->url, kReachByLink)) {
    case kReachFree: return true;
    case kReachRefused: showBottomNote(tabiroText(kLocalRefusedText)); return false;
    case kReachAsk: break;
  }
  const char* question = tabiroText(kOpenLocalText);
  char readable[kUrlLineSize], cut[kUrlLineSize];
  readableUrl(item->url, readable, sizeof readable);
  int room = screenTextColumns() - 1 - (textWidth(hostTextCode(), question) - 2);  // less "%s"
  fitToColumns(readable, room, cut, sizeof cut);
  char asked[kUrlLineSize + kTextColumns * 2];
  snprintf(asked, sizeof asked, question, cut);
  return askYesNo(asked);
}

}  // namespace

void loadItem(Screen* screen, const HistoryItem* item, unsigned flags) {
  if (item && reachAgreed(item)) loadItemAt(screen, item, flags, nullptr);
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
  Screen* screen = openScreenOrSay();
  loadUrl(screen, url, flags);
  return screen;
}

Screen* openScreenWithItem(const HistoryItem* item, unsigned flags) {
  if (!item || !reachAgreed(item)) return nullptr;
  Screen* screen = openScreenOrSay();
  loadItemAt(screen, item, flags, nullptr);
  return screen;
}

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
