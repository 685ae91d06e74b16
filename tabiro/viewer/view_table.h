// The view table: the views of the open screens, one slot per screen, the
// one on display, and the bracket that lends the console to other output.
#pragma once
#include <cstdint>

#include "platform/limits.h"

struct KeyEvent;
struct View;

constexpr int kViewSlots = kScreenSlots;  // one per screen

// The viewer's state record holds the one in use (viewer_state.h).
struct ViewTable {
  View* slots[kViewSlots];  // null when empty; the table owns none
  int16_t current;          // slot on display, -1 for none
  uint8_t displayActive;    // 0 while other output owns the console
};

const ViewTable& viewTable();
// The table of the viewer state in use (kept by viewer_state.cpp).
ViewTable& currentViewTable();
void showCurrentView();
void hideCurrentView();

// pushView: first empty slot, made current and shown. 0, or -1 when full.
int pushView(View* view);
// 0, or -1 when the view is not in the table. Removing the current view
// puts the view of the highest used slot on display.
int removeView(View* view);
View* currentView();  // null when none
// Puts now in the slot of old (another view of the same screen: a list the
// core shows over the page, or the page again): on display in its place
// when old was, old hidden first. 0, or -1 when old is not in the table.
int replaceView(View* old, View* now);
// The slot of view on display instead of the current one (a screen chosen
// from a list). 0, or -1 when the view is not in the table.
int bringViewToDisplay(View* view);

// Every use of the console other than the current view runs between these
// two. They do not nest: one resumeDisplay shows the view again.
void suspendDisplay();
void resumeDisplay();

// Hands one key event to the current view; dropped when there is none.
// The view may hand it on to the core, which may free the view.
void deliverKey(const KeyEvent* event);

// Another screen's view goes on display (command RotateScreen).
void rotateScreen();

// Draws the view on display again at the screen's current size. Nothing
// while the display is suspended.
void redrawDisplay();
// Paints the screen again as it stands (command Redraw); a page keeps its
// top row.
void repaintDisplay();
