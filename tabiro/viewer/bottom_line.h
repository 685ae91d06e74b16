// The bottom line that the views lend for a moment: notes that stand until
// the next key, prompts over the page, and texts cut to fit one row.
#pragma once
#include <cstddef>

struct KeyEvent;

// text cut to at most columns screen columns: when too wide, its middle
// gives way to "…". Double-byte characters stay whole. out (size bytes)
// is always terminated.
void fitToColumns(const char* text, int columns, char* out, size_t size);

// askOnBottomLine and repaintDisplay, which the core uses too, are
// declared in view_seam.h; showBottomNote (the pager's) cuts its note with
// fitToColumns.
// Takes a note away, giving the bottom line back to the page.
void dismissBottomNote();
