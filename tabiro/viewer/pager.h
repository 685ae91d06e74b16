// The pager: full pages, single-row scrolling by the console's own scroll,
// top and bottom, link-number entry on the borrowed bottom line, and the
// show, hide and key behaviour of the HTML and text views.
#pragma once

#include "tabiro/viewer/text_buffer.h"
#include "tabiro/viewer/view.h"

struct KeyEvent;

// A row is printed from a fixed buffer: at most this many bytes of it.
constexpr int kRowBufferSize = 200;

// The viewer's state record holds the one in use (viewer_state.h).
struct PagerState {
  RowCursor top;     // row on screen line 1
  RowCursor bottom;  // last row drawn
  int bottomIndex;   // screen row of bottom, from 0
  bool noteShown;    // a note stands on the bottom line until the next key
};

// The pager state of the viewer state in use (kept by viewer_state.cpp).
PagerState& currentPager();

void drawRow(const RowCursor* c);
// The row with the bytes in [markBegin, markEnd) in reverse video.
void drawRowMarked(const RowCursor* c, const char* markBegin, const char* markEnd);
void drawPageFrom(const RowCursor* c);
void goTop();
void goBottom();
void scrollBackRow();
void scrollForwardRow();
void scrollBack(int n);
void scrollForward(int n);
void clearBottomLine();
// Started by an HTML view with the digit typed; may hand a link to the
// core, after which the view may be gone.
void enterLinkNumber(DocumentView* view, char first);

int showDocumentView(DocumentView* view);
void hideDocumentView(DocumentView* view);
void documentViewKey(DocumentView* view, const KeyEvent* event);
