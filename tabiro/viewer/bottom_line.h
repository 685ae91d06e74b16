// The bottom line that the views lend for a moment: notes that stand until
// the next key, prompts over the page, and texts cut to fit one row.
#pragma once
#include <cstddef>

struct KeyEvent;

// text cut to at most columns screen columns: when too wide, its middle
// gives way to "…". Double-byte characters stay whole. out (size bytes)
// is always terminated.
void fitToColumns(const char* text, int columns, char* out, size_t size);

// Takes a note away, giving the bottom line back to the page.
void dismissBottomNote();

// The bottom line over the view on display: the prompt and the line editor
// there; the edit's result (0 for RETURN, -1 for ESC). The view is whole
// again afterwards, also when a long text scrolled it.
int askOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent);
// The same for a hidden edit (a password), and a question that only y or
// Y answers yes (any other key, RETURN included, is no).
int askSecretOnBottomLine(const char* prompt, char* buffer, int capacity);
bool askYesNoOnBottomLine(const char* question);
// A clean screen for a question that draws rows of its own: the view on
// display painted again, or an empty screen while the display is
// suspended (between pages, where a child may have printed).
void clearForQuestion();
// Paints the screen again as it stands (command Redraw); a page keeps its
// top row.
void repaintDisplay();
// A note on the bottom line of the text on display, gone at the next key;
// cut with fitToColumns.
void showBottomNote(const char* text);
