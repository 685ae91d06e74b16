// The screens: up to 16 open pages, each with its document, its view, its
// history and the item it last loaded. The view table (viewer) decides
// which one is on display; this table owns them, and lays their pages out
// anew when the console's width changes.
#pragma once

#include "platform/limits.h"  // kScreenSlots
#include "tabiro/core/session/history.h"

struct Document;
struct HistoryItem;
struct View;

struct Screen {
  Document* document;    // owned, or null
  View* view;            // owned, or null
  HistoryRing* history;  // owned
  HistoryItem* item;     // owned copy of the item last loaded, or null
  int refreshChain;      // pages reached by refresh one after another
  // A list the browser made (history, links, screens) over the page: its
  // document and view, owned, or null. The view stands in the page's slot
  // of the view table; the page's view waits with its text put away.
  Document* listDocument;
  View* listView;
};

// The browser record holds the one in use (browser.h).
struct ScreenTable {
  Screen* slots[kScreenSlots];  // empty slots are null
  int count;
};

const ScreenTable& screenTable();
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
ScreenTable* useScreenTable(ScreenTable* part);
ScreenTable& currentScreenTable();

// A new empty screen in the first free slot, or null when all 16 are in
// use or memory runs out.
Screen* openScreen();
// Releases view, document, history and item; a screen not in the table is
// left alone.
void closeScreen(Screen* screen);
void closeAllScreens();  // slot order
int screenCount();
// The list over the screen's page goes and the page comes back at its
// place (on display when the list was). Nothing without a list.
void closeScreenList(Screen* screen);
// The view of the screen in the view table: its list's, else its page's.
View* shownView(const Screen* screen);

// The screen's document (null when it has none).
Document* screenDocument(const Screen* screen);

// The console's text columns changed: every screen's HTML page is laid
// out again at the new width and its view told; the view on display is
// drawn again (at once, or when a suspended display resumes).
void showAtNewWidth();
