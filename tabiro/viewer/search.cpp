// Searching the text on display. A new search starts after the top row; a
// repeat starts after the match it found when that match is still in the
// top row, so two matches in one row are both found.
#include "tabiro/viewer/search.h"

#include "platform/bounded.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/commands.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/text_buffer.h"

namespace {

SearchState& state() { return currentSearch(); }

SearchSpan wholeText() {
  const TextBuffer& t = textBuffer();
  return {t.textStart, t.textEnd};
}

// The display row holding p, the way the pager walks rows.
RowCursor rowHolding(const char* p) {
  const TextBuffer& t = textBuffer();
  const char* line = p;
  while (line > t.textStart && line[-1] != '\n') --line;
  if (t.noWrap) {
    const char* lf = line;
    while (lf < t.textEnd && *lf != '\n') ++lf;
    return RowCursor{line, line, 0, size_t(lf - line)};
  }
  const char* row = line;
  for (int index = 0;; ++index) {
    RowMeasure m = measureRow(row);
    if (p < m.next || m.endsLine) return RowCursor{line, row, index, m.length};
    row = m.next;
  }
}

// The match found last, when it is still in the top row.
const char* matchInTopRow() {
  const SearchState& s = state();
  const TextBuffer& t = textBuffer();
  const RowCursor& top = currentPager().top;
  if (!s.found || s.foundOffset >= size_t(t.textEnd - t.textStart)) return nullptr;
  const char* m = t.textStart + s.foundOffset;
  return m >= top.row && m <= top.row + top.rowLength ? m : nullptr;
}

// Rows from the top showing any part of [begin, end) are drawn again
// with that part in reverse video.
void markMatch(const char* begin, const char* end) {
  const PagerState& pg = currentPager();
  RowCursor w = pg.top;
  for (int line = 0; line <= pg.bottomIndex && w.row < end; ++line) {
    if (w.row + w.rowLength > begin) {
      setCursor(0, line);
      drawRowMarked(&w, begin, end);
    }
    if (!nextRow(&w)) break;
  }
}

void say(TabiroText text) { showBottomNote(tabiroText(text)); }

void sayNotFound() {
  char note[kSearchField + 32];
  boundedCopy(note, sizeof note, tabiroText(kNotFoundText));
  boundedAppend(note, sizeof note, state().typed);
  showBottomNote(note);
}

void search(bool forward) {
  SearchState& s = state();
  SearchSpan span = wholeText();
  const char* again = matchInTopRow();
  const char* hit;
  bool wrapped = false;
  if (forward) {
    RowCursor next = currentPager().top;
    const char* from = again ? again + 1 : nextRow(&next) ? next.row : span.end;
    hit = findForward(s.pattern, span, from, span.end);
    if (!hit) wrapped = (hit = findForward(s.pattern, span, span.begin, from)) != nullptr;
  } else {
    const char* limit = again ? again : currentPager().top.row;
    hit = findBackward(s.pattern, span, span.begin, limit);
    if (!hit) wrapped = (hit = findBackward(s.pattern, span, limit, span.end)) != nullptr;
  }
  if (!hit) return sayNotFound();
  s.found = true;
  s.foundOffset = size_t(hit - span.begin);
  RowCursor row = rowHolding(hit);
  drawPageFrom(&row);
  markMatch(hit, hit + s.pattern.length);
  if (wrapped) say(forward ? kSearchFromTopText : kSearchFromBottomText);
}

// The prompt; false when it was left or nothing was typed.
bool askForText() {
  SearchState& s = state();
  char typed[kSearchField] = "";
  bool redraw = false;  // never: a search runs over the page, which the edit draws again
  if (editOnBottomLine(tabiroText(kSearchPromptText), typed, searchFieldBytes(), nullptr, &redraw) != kEditTaken)
    return false;
  if (compilePattern(typed, &s.pattern) != 0) return false;
  boundedCopy(s.typed, sizeof s.typed, typed);
  s.ready = true;
  s.found = false;
  return true;
}

}  // namespace

int searchFieldBytes() {
  // A console narrower than 80 keeps the 80-column room, the edit
  // wrapping there as it always did.
  int columns = screenTextColumns() - hostTextWidth(tabiroText(kSearchPromptText));
  if (columns < kSearchColumns) columns = kSearchColumns;
  if (columns > kSearchColumnsMax) columns = kSearchColumnsMax;
  return textFieldBytes(hostTextCode(), columns);
}

bool runSearchCommand(int16_t command) {
  switch (command) {
    case kCmdSearch:
      if (askForText()) search(true);
      return true;
    case kCmdSearchNext:
    case kCmdSearchPrevious:
      // Nothing searched for yet: the key says how to start.
      if (state().ready)
        search(command == kCmdSearchNext);
      else
        say(kNoSearchYetText);
      return true;
    default: return false;
  }
}
