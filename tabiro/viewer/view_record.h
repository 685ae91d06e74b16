// The view records: one view shows one page, and the type word tells the
// kinds apart. What each kind does is in its own unit (document_view.h,
// menu.h); view.h makes views and dispatches by the type through the
// table of kinds.
#pragma once
#include <cstdint>

#include "tabiro/viewer/page.h"
#include "tabiro/viewer/text_buffer.h"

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
