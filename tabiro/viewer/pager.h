// The pager: the page on display drawn row by row, full pages,
// single-row scrolling by the console's own scroll, top and bottom. The
// screen's last row is the bottom line: when nothing else stands there it
// tells where the reader is ("行 120-143/2760 (5%)"), and the text takes
// the rows above it. It knows the text buffer, not the views: a document
// view shows its text through it (document_view.h).
#pragma once

#include "tabiro/viewer/text_buffer.h"

// A row is printed from a fixed buffer: its bytes (kRowBytesMax at most)
// and, at worst, a byte more a column (a tab's blanks, a control's "^").
constexpr int kRowBufferSize = kRowBytesMax + kScreenColumnsMax + 1;

// The viewer's state record holds the one in use (viewer_state.h).
struct PagerState {
  RowCursor top;     // row on screen line 1
  RowCursor bottom;  // last row drawn
  int bottomIndex;   // screen row of bottom, from 0
  bool noteShown;    // a note stands on the bottom line until the next key
  bool pageShown;    // a document view's own text is on display (not a menu,
                     // a message, or the display suspended)
  bool linkTyped;    // typedLink's runs stand in reverse video
  long typedLink;    // the link whose number is being typed
};

// The pager state of the viewer state in use (kept by viewer_state.cpp).
PagerState& currentPager();

// A row drawn at the cursor with its screen attributes (screen_attributes.h):
// links, headings, emphasis, fields, the link being typed in reverse.
void drawRow(const RowCursor* c);
// The row with the bytes in [markBegin, markEnd) in reverse video too.
void drawRowMarked(const RowCursor* c, const char* markBegin, const char* markEnd);
// The link whose number is being typed (none: linkTyped false) stands in
// reverse video: the rows on screen that show it or the one before are
// drawn again, the cursor put back where it was.
void showTypedLink(bool typed, long number);
void drawPageFrom(const RowCursor* c);
void goTop();
void goBottom();
void scrollBackRow();
void scrollForwardRow();
void scrollBack(int n);
void scrollForward(int n);
// The bottom line given back to the page: where the reader is.
void clearBottomLine();
// Where the reader is, on the bottom line, unless a note stands there or
// no page is on display.
void showPosition();
