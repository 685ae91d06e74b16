// The viewer's part of the browser record: the view table, the text on
// display, the pager's place in it, the last search and the core's
// handler for what the views hand on. The core's browser record holds it,
// registers the handler and installs it; a test installs a fresh one.
#pragma once

#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/search.h"
#include "tabiro/viewer/text_buffer.h"
#include "tabiro/viewer/view_requests.h"
#include "tabiro/viewer/view_table.h"

struct ViewerState {
  ViewTable views;   // the views of the open screens and the one on display
  TextBuffer text;   // the one text block on display and how it is cut into rows
  PagerState pager;  // the rows at the top and bottom of the screen
  SearchState search;  // the text searched for last and where it was found
  ViewRequestHandler requests;  // the core's, for what a view hands on; null: dropped
};

// An empty view table, display active, the empty text.
void openViewerState(ViewerState* v);
// Frees a text block still loaded; the screen is left as it is.
void closeViewerState(ViewerState* v);
// The core's handler for what the views hand on (view_requests.h).
void registerRequestHandler(ViewerState* v, ViewRequestHandler handler);

// Makes v (or none, with null) the state the viewer uses; returns the one it
// replaces. The units' accessors to their parts (currentViewTable,
// currentTextBuffer, currentPager, currentRequestHandler) are kept here. Using the viewer before any is installed is a fault of the
// program: it stops with a message.
ViewerState* useViewerState(ViewerState* v);
ViewerState& viewerState();
