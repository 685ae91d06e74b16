// The view table: the views of the open screens, one slot per screen, the
// one on display, and the bracket that lends the console to other output.
// The operations the core uses are declared in tabiro/core/view_seam.h.
#pragma once
#include <cstdint>

#include "platform/limits.h"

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
