// Views: the records that show one page, told apart by their type
// word. Each operation switches on that word; the document views' pager
// behaviour lives in pager.h, the menu's in menu.h.
#pragma once
#include <cstdint>

#include "tabiro/viewer/page.h"
#include "tabiro/viewer/text_buffer.h"

struct KeyEvent;
struct Screen;
struct TextStream;

enum ViewType : int16_t {
  kHtmlView = 1,
  kTextView = 2,
  kMessageView = 3,
  kMenuView = 8,
};

enum : uint8_t { kViewShown = 0x01 };

// The header every view starts with. Message and menu views are only this.
struct View {
  int16_t type;
  Page page;       // what it shows, as the core handed it
  Screen* screen;  // the owner, null until the core links it
  uint8_t flags;
};

// HtmlView and TextView (a text view never opens a link stream).
struct DocumentView {
  View header;
  TextStream* linkStream;  // open only while the view's own text is shown
  SavedPosition saved;
  uint8_t positionSaved;
  // The text's length and row width when the position was saved: a text
  // laid out anew at another width finds its place by them.
  uint32_t savedLength;
  int16_t savedColumns;
  long openRow;  // the row the first show puts at the top (an anchor's), 0 at first
  bool laidOutAnew;  // the page was prepared again at another width since it was put away
  View* menu;  // the child menu, owned
};

inline bool isDocumentView(const View* v) { return v->type == kHtmlView || v->type == kTextView; }
inline DocumentView* asDocumentView(View* v) { return reinterpret_cast<DocumentView*>(v); }

// A view for the page by its kind (HTML, text, message, any other a
// menu); null when memory runs out.
View* createView(const Page& page);
// Frees the view, its child menu and its link stream. Call removeView
// first when the view is in the table. Null is fine.
void destroyView(View* view);
// Links a view to the screen that owns it (what it hands on goes to the
// core with this screen). The core does this before pushView.
void setViewScreen(View* view, Screen* screen);
Screen* viewScreen(const View* view);  // null when not linked
// The core prepared the view's page again at a new width: the next show
// of an HTML view finds its place by the share of the text above it.
void takePageLaidOutAnew(View* view, const Page& page);

// Where a document view's text stands: the top row on display, or where
// it was when put away. False for other views and a view never shown.
bool viewReadingPosition(View* view, SavedPosition* out);
// The view's text at a kept position, or with row n of the text at the top
// (an anchor's): at once when it is on display, else at its next show.
void placeViewAt(View* view, const SavedPosition& at);
void placeViewAtRow(View* view, long row);

// A MenuView for the page whatever its kind (an HTML or text view's
// child menu); null when memory runs out.
View* createMenuView(const Page& page);

// 0 when the view is on display; -1 for an unknown type.
int showView(View* view);
void hideView(View* view);
void viewKey(View* view, const KeyEvent* event);

// One link list line in pieces of at most 1024 characters, plus the NUL.
constexpr int kLinkLineSize = 1025;

// The URL of link n (line n of the link list, from 0), or null. Valid
// until the next call.
const char* findLink(View* view, long n);

// Passes an event the view does not use to the core (view_requests.h),
// when the view has a screen. The view may be gone afterwards.
void passToCore(View* view, const KeyEvent* event);
