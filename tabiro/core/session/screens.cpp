// The screen table: 16 slots and their count. Closing releases in the
// fixed order view, document, kept documents, history, item, screen.
#include "tabiro/core/session/screens.h"

#include "common/installed.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tabiro/core/session/back_cache.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

ScreenTable& table() { return currentScreenTable(); }

int slotOf(const Screen* screen) {
  const ScreenTable& t = table();
  for (int i = 0; i < kScreenSlots; ++i)
    if (t.slots[i] == screen) return i;
  return -1;
}

void releaseScreen(Screen* screen) {
  if (screen->listView) {
    removeView(screen->listView);
    destroyView(screen->listView);
    releaseDocument(screen->listDocument);
  }
  if (screen->view) {
    removeView(screen->view);
    destroyView(screen->view);
  }
  releaseDocument(screen->document);
  dropKeptDocuments(screen->history);
  releaseHistoryRing(screen->history);
  releaseHistoryItem(screen->item);
  hostFree(screen);
}

}  // namespace

const ScreenTable& screenTable() { return table(); }

Screen* openScreen() {
  int slot = slotOf(nullptr);
  if (slot < 0) return nullptr;
  auto* screen = static_cast<Screen*>(hostAlloc(sizeof(Screen)));
  if (!screen) return nullptr;
  *screen = Screen{};
  screen->history = newHistoryRing();
  if (!screen->history) {
    hostFree(screen);
    return nullptr;
  }
  ScreenTable& t = table();
  t.slots[slot] = screen;
  ++t.count;
  return screen;
}

void closeScreen(Screen* screen) {
  int slot = screen ? slotOf(screen) : -1;
  if (slot < 0) return;
  ScreenTable& t = table();
  t.slots[slot] = nullptr;
  --t.count;
  releaseScreen(screen);
}

void closeAllScreens() {
  for (Screen* screen : table().slots)
    if (screen) closeScreen(screen);
}

int screenCount() { return table().count; }

void closeScreenList(Screen* screen) {
  if (!screen || !screen->listView) return;
  if (replaceView(screen->listView, screen->view) != 0) removeView(screen->listView);
  destroyView(screen->listView);
  releaseDocument(screen->listDocument);
  screen->listView = nullptr;
  screen->listDocument = nullptr;
}

View* shownView(const Screen* screen) {
  if (!screen) return nullptr;
  return screen->listView ? screen->listView : screen->view;
}

Document* screenDocument(const Screen* screen) { return screen ? screen->document : nullptr; }

namespace {

void layOutAgain(Document* doc, View* view) {
  if (!view || view->type != kHtmlView || !relayoutPage(doc)) return;
  Page page;
  finishPage(doc, &page);
  takePageLaidOutAnew(view, page);
}

}  // namespace

void showAtNewWidth() {
  // The view on display puts its text away first, so that its place is
  // kept against the text it was reading.
  bool shown = viewTable().displayActive;
  if (shown) suspendDisplay();
  // The terminal stays raw through the passes, as for a page's rest: keys
  // typed meanwhile wait as typed (the normal mode would echo them and
  // make RETURN a line feed, lost to a prompt typed just after a resize).
  ChildTerminalHook before, after;
  childTerminalHooks(&before, &after);
  setChildTerminalHooks(nullptr, nullptr);
  for (Screen* s : screenTable().slots) {
    if (!s) continue;
    layOutAgain(s->document, s->view);
    layOutAgain(s->listDocument, s->listView);  // a list over the page too
  }
  setChildTerminalHooks(before, after);
  if (shown) resumeDisplay();
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<ScreenTable> gScreens("browser record");

}  // namespace

ScreenTable* useScreenTable(ScreenTable* part) { return gScreens.install(part); }
ScreenTable& currentScreenTable() { return gScreens.get(); }
