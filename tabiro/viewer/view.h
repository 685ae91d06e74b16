// Views: the records that show one document, told apart by their type
// word. Each operation switches on that word; the document views' pager
// behaviour lives in pager.h, the menu's in menu.h.
#pragma once
#include <cstdint>

#include "tabiro/viewer/text_buffer.h"

struct Document;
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
  Document* document;  // not owned
  Screen* screen;      // the owner, null until the core links it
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
  View* menu;  // the child menu, owned
};

inline bool isDocumentView(const View* v) { return v->type == kHtmlView || v->type == kTextView; }
inline DocumentView* asDocumentView(View* v) { return reinterpret_cast<DocumentView*>(v); }

// A MenuView for the document whatever its kind (an HTML or text view's
// child menu); null when memory runs out.
View* createMenuView(Document* doc);

// 0 when the view is on display; -1 for an unknown type.
int showView(View* view);
void hideView(View* view);
void viewKey(View* view, const KeyEvent* event);

// One link list line in pieces of at most 1024 characters, plus the NUL.
constexpr int kLinkLineSize = 1025;

// The URL of link n (line n of the link list, from 0), or null. Valid
// until the next call.
const char* findLink(View* view, long n);

// Passes an event the view does not use to the core, when the view has a
// screen. The view may be gone afterwards.
void passToCore(View* view, const KeyEvent* event);
