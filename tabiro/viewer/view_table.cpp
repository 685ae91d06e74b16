// The view table and the display bracket. Removing the current view puts
// the highest used slot on display, not the one opened before it.
#include "tabiro/viewer/view_table.h"

#include "tabiro/core/view_seam.h"
#include "tabiro/viewer/view.h"

namespace {

ViewTable gTable = {{}, -1, 1};

View* currentSlot() { return gTable.current >= 0 ? gTable.slots[gTable.current] : nullptr; }

int slotOf(const View* view) {
  for (int i = 0; i < kViewSlots; ++i) {
    if (view && gTable.slots[i] == view) return i;
  }
  return -1;
}

}  // namespace

const ViewTable& viewTable() { return gTable; }

void resetViewTable() { gTable = {{}, -1, 1}; }

void showCurrentView() {
  if (gTable.displayActive && currentSlot()) showView(currentSlot());
}

void hideCurrentView() {
  if (gTable.displayActive && currentSlot()) hideView(currentSlot());
}

int pushView(View* view) {
  for (int i = 0; i < kViewSlots; ++i) {
    if (gTable.slots[i]) continue;
    gTable.slots[i] = view;
    gTable.current = int16_t(i);
    showCurrentView();
    return 0;
  }
  return -1;
}

int removeView(View* view) {
  int slot = slotOf(view);
  if (slot < 0) return -1;
  if (slot != gTable.current) {
    gTable.slots[slot] = nullptr;
    return 0;
  }
  hideCurrentView();
  gTable.slots[slot] = nullptr;
  gTable.current = -1;
  for (int i = kViewSlots - 1; i >= 0; --i) {
    if (!gTable.slots[i]) continue;
    gTable.current = int16_t(i);
    showCurrentView();
    break;
  }
  return 0;
}

View* currentView() { return currentSlot(); }

void suspendDisplay() {
  if (!gTable.displayActive) return;
  hideCurrentView();
  gTable.displayActive = 0;
}

void resumeDisplay() {
  if (gTable.displayActive) return;
  gTable.displayActive = 1;
  showCurrentView();
}

void deliverKey(const KeyEvent* event) {
  if (currentSlot()) viewKey(currentSlot(), event);
}

void rotateScreen() {
  if (gTable.current < 0) return;
  for (int i = (gTable.current + kViewSlots - 1) % kViewSlots; i != gTable.current;
       i = (i + kViewSlots - 1) % kViewSlots) {
    if (!gTable.slots[i]) continue;
    hideCurrentView();
    gTable.current = int16_t(i);
    showCurrentView();
    return;
  }
}

void redrawDisplay() {
  hideCurrentView();
  showCurrentView();
}
