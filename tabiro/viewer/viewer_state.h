// The viewer's part of the browser record: the view table. The core's
// browser record holds it and installs it; a test installs a fresh one.
#pragma once

#include "tabiro/viewer/view_table.h"

struct ViewerState {
  ViewTable views;  // the views of the open screens and the one on display
};

// An empty view table, display active.
void openViewerState(ViewerState* v);

// Makes v (or none, with null) the state the viewer uses; returns the one it
// replaces. Using the viewer before any is installed is a fault of the
// program: it stops with a message.
ViewerState* useViewerState(ViewerState* v);
ViewerState& viewerState();
