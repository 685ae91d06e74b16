// The bottom line. Whatever is written there is cut to the row first: a
// text that reached the last column would wrap, and on the last row that
// scrolls the page out of step with the pager.
#include "tabiro/viewer/bottom_line.h"

#include <cstring>

#include "common/url_display.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

// The document view whose own text is on display, or null (a message, a
// menu, or the display suspended).
DocumentView* pageOnDisplay() {
  if (!viewTable().displayActive) return nullptr;
  View* v = currentView();
  if (!v || !isDocumentView(v) || !(v->flags & kViewShown)) return nullptr;
  DocumentView* d = asDocumentView(v);
  return d->menu ? nullptr : d;
}

// The last row of the screen as the view on display counts it.
int bottomRows() { return pageOnDisplay() ? textBuffer().rows : screenLines(); }

void giveBottomLineBack() {
  if (pageOnDisplay()) return clearBottomLine();
  cursorToBottomRow(bottomRows());
  eraseToEndOfLine();
}

}  // namespace

void fitToColumns(const char* text, int columns, char* out, size_t size) {
  cutToColumns(text, columns, tabiroText(kEllipsisText), out, size);
}

void dismissBottomNote() {
  PagerState& pg = currentPager();
  if (!pg.noteShown) return;
  pg.noteShown = false;
  giveBottomLineBack();
}

namespace {

// The prompt on the bottom line over the view on display.
void putPrompt(const char* prompt) {
  dismissBottomNote();
  cursorToBottomRow(bottomRows());
  eraseToEndOfLine();
  putString(prompt);
}

// The page whole again after an edit of at most capacity - 1 bytes: a text
// that can reach past the row may have scrolled it.
void endEdit(const char* prompt, int capacity) {
  int promptColumns = textWidth(hostTextCode(), prompt);
  if (promptColumns + capacity - 1 <= screenTextColumns()) {
    giveBottomLineBack();
  } else {
    repaintDisplay();
  }
}

}  // namespace

int askOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent) {
  putPrompt(prompt);
  int result = editLineHere(buffer, capacity, finalEvent);
  endEdit(prompt, capacity);
  return result;
}

int askSecretOnBottomLine(const char* prompt, char* buffer, int capacity) {
  putPrompt(prompt);
  int result = editSecretHere(buffer, capacity);
  giveBottomLineBack();  // a hidden edit draws nothing
  return result;
}

bool askYesNoOnBottomLine(const char* question) {
  putPrompt(question);
  KeyEvent event{};
  bool yes = waitKeyEvent(&event) && (event.ch == 'y' || event.ch == 'Y');
  giveBottomLineBack();
  return yes;
}

void clearForQuestion() {
  if (viewTable().displayActive) return repaintDisplay();
  clearScreen();
}

void repaintDisplay() {
  dismissBottomNote();
  if (!pageOnDisplay()) return redrawDisplay();
  RowCursor top = currentPager().top;
  drawPageFrom(&top);
}
