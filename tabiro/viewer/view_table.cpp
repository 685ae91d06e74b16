// The view table and the display bracket. Removing the current view puts
// the highest used slot on display, not the one opened before it.
#include "tabiro/viewer/view_table.h"

#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/view.h"

namespace {

ViewTable& table() { return currentViewTable(); }

View* currentSlot() {
  const ViewTable& t = table();
  return t.current >= 0 ? t.slots[t.current] : nullptr;
}

// The test of view keeps a null argument from matching an empty slot; null gives -1 like an
// unknown view.
int slotOf(const View* view) {
  const ViewTable& t = table();
  for (int i = 0; i < kViewSlots; ++i) {
    if (view && t.slots[i] == view) return i;
  }
  return -1;
}

}  // namespace

const ViewTable& viewTable() { return table(); }

// While the display is suspended this draws nothing, so callers may change the current slot
// freely; resumeDisplay then shows whichever view is current.
void showCurrentView() {
  if (table().displayActive && currentSlot()) showView(currentSlot());
}

void hideCurrentView() {
  if (table().displayActive && currentSlot()) hideView(currentSlot());
}

int pushView(View* view) {
  ViewTable& t = table();
  for (int i = 0; i < kViewSlots; ++i) {
    if (t.slots[i]) continue;
    t.slots[i] = view;
    t.current = int16_t(i);
    showCurrentView();
    return 0;
  }
  return -1;
}

int removeView(View* view) {
  ViewTable& t = table();
  int slot = slotOf(view);
  if (slot < 0) return -1;
  if (slot != t.current) {
    t.slots[slot] = nullptr;
    return 0;
  }
  // Hiding comes before the slot is cleared, since hideCurrentView finds the view through that
  // slot.
  hideCurrentView();
  t.slots[slot] = nullptr;
  // Stays -1 when no other slot is used.
  t.current = -1;
  for (int i = kViewSlots - 1; i >= 0; --i) {
    if (!t.slots[i]) continue;
    t.current = int16_t(i);
    showCurrentView();
    break;
  }
  return 0;
}

View* currentView() { return currentSlot(); }

int replaceView(View* old, View* now) {
  ViewTable& t = table();
  int slot = slotOf(old);
  if (slot < 0 || !now) return -1;
  bool shown = slot == t.current;
  // The old view must be hidden while the slot still holds it. A view that is not current is
  // swapped without drawing.
  if (shown) hideCurrentView();
  t.slots[slot] = now;
  if (shown) showCurrentView();
  return 0;
}

int bringViewToDisplay(View* view) {
  ViewTable& t = table();
  int slot = slotOf(view);
  if (slot < 0) return -1;
  if (slot == t.current) return 0;
  hideCurrentView();
  t.current = int16_t(slot);
  showCurrentView();
  return 0;
}

void suspendDisplay() {
  if (!table().displayActive) return;
  // Must precede clearing displayActive, because hideCurrentView does nothing once the flag is 0.
  // resumeDisplay sets the flag first for the same reason.
  hideCurrentView();
  table().displayActive = 0;
}

void resumeDisplay() {
  if (table().displayActive) return;
  table().displayActive = 1;
  showCurrentView();
}

void deliverKey(const KeyEvent* event) {
  if (currentSlot()) viewKey(currentSlot(), event);
}

void rotateScreen() {
  ViewTable& t = table();
  if (t.current < 0) return;
  // Steps down through the slots and wraps: with four slots, current 0 gives (0 + 3) % 4 = 3.
  // Coming back to the current slot ends the loop with nothing changed.
  for (int i = (t.current + kViewSlots - 1) % kViewSlots; i != t.current;
       i = (i + kViewSlots - 1) % kViewSlots) {
    if (!t.slots[i]) continue;
    hideCurrentView();
    t.current = int16_t(i);
    showCurrentView();
    return;
  }
}

void redrawDisplay() {
  hideCurrentView();
  showCurrentView();
}

void repaintDisplay() {
  if (!repaintPage()) redrawDisplay();
}
