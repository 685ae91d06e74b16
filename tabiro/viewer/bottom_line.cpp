// The bottom line. Whatever is written there is cut to the row first: a
// text that reached the last column would wrap, and on the last row that
// scrolls the page out of step with the pager.
#include "tabiro/viewer/bottom_line.h"

#include "common/url_display.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/pager.h"

namespace {

bool pageOnDisplay() { return currentPager().pageShown; }

// The last row of the screen as the view on display counts it.
int bottomRows() { return pageOnDisplay() ? textBuffer().rows : screenLines(); }

}  // namespace

void fitToColumns(const char* text, int columns, char* out, size_t size) {
  cutToColumns(text, columns, tabiroText(kEllipsisText), out, size);
}

void showBottomNote(const char* text) {
  if (!pageOnDisplay()) return;
  char note[kRowTextField];
  fitToColumns(text, textBuffer().columns, note, sizeof note);
  cursorToBottomRow(bottomRows());
  eraseToEndOfLine();
  putString(note);
  currentPager().noteShown = true;
}

void giveBottomLineBack() {
  if (pageOnDisplay()) return clearBottomLine();
  cursorToBottomRow(bottomRows());
  eraseToEndOfLine();
}

void dismissBottomNote() {
  PagerState& pg = currentPager();
  if (!pg.noteShown) return;
  pg.noteShown = false;
  giveBottomLineBack();
}

void putPrompt(const char* prompt) {
  dismissBottomNote();
  cursorToBottomRow(bottomRows());
  eraseToEndOfLine();
  putString(prompt);
}

bool repaintPage() {
  dismissBottomNote();
  if (!pageOnDisplay()) return false;
  RowCursor top = currentPager().top;
  drawPageFrom(&top);
  return true;
}

namespace {

int editUnderPrompt(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent,
                    bool* redraw, bool paging) {
  putPrompt(prompt);
  int result = paging ? editLineOrPageHere(buffer, capacity, finalEvent)
                      : editLineHere(buffer, capacity, finalEvent);
  // An edit of at most capacity - 1 bytes that can reach past the row may
  // have scrolled the screen.
  int promptColumns = hostTextWidth(prompt);
  if (promptColumns + capacity - 1 <= screenTextColumns()) {
    giveBottomLineBack();
  } else if (!repaintPage()) {
    *redraw = true;
  }
  return result;
}

}  // namespace

int editOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent,
                     bool* redraw) {
  return editUnderPrompt(prompt, buffer, capacity, finalEvent, redraw, false);
}

int editOrPageOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent,
                           bool* redraw) {
  return editUnderPrompt(prompt, buffer, capacity, finalEvent, redraw, true);
}

int editSecretOnBottomLine(const char* prompt, char* buffer, int capacity) {
  putPrompt(prompt);
  int result = editSecretHere(buffer, capacity);
  giveBottomLineBack();  // a hidden edit draws nothing
  return result;
}
