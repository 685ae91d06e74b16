// The bottom line that the views lend for a moment: notes that stand until
// the next key, edits under a prompt, and texts cut to fit one row. The
// page on display is the pager's (PagerState::pageShown); any other view
// leaves the screen's last row. The core's questions there are asked
// through the dialogs (dialogs.h).
#pragma once
#include <cstddef>

struct KeyEvent;

// text cut to at most columns screen columns: when too wide, its middle
// gives way to "…". Double-byte characters stay whole. out (size bytes)
// is always terminated.
void fitToColumns(const char* text, int columns, char* out, size_t size);

// A note on the bottom line of the page on display, gone at the next key;
// cut with fitToColumns. Nothing over any other view.
void showBottomNote(const char* text);
// Takes a note away, giving the bottom line back to the page.
void dismissBottomNote();

// The prompt, then the line editor there; the edit's result (0 for
// RETURN, -1 for ESC). The page on display is whole again afterwards, also
// when a long text scrolled it; *redraw is set when another view is on
// display that such a text may have scrolled (the caller draws it again).
int editOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent,
                     bool* redraw);
// The same, ending on the paging keys too (kEditPageOn, kEditPageBack)
// with the text as typed, for a list above the line to turn its pages.
int editOrPageOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent,
                           bool* redraw);
// The same for a hidden edit (a password), which draws nothing.
int editSecretOnBottomLine(const char* prompt, char* buffer, int capacity);
// The prompt alone, for a question answered by one key; then the line back.
void putPrompt(const char* prompt);
void giveBottomLineBack();
// The page on display painted again at its top row, the note gone; false
// (only the note gone) when no page is on display.
bool repaintPage();
