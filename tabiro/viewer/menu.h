// The selection menu: saving to disk and up to six external viewers of a
// document's media type, run through the command processor.
#pragma once

struct KeyEvent;
struct View;

int drawMenu(View* menu);
void menuKey(View* menu, const KeyEvent* event);
// Viewer slot i + 1, i from 0; the menu is drawn anew afterwards.
void runViewer(View* menu, int i);
// A child's failure, told under what it printed: its exit status and a
// wait for any key, so the redraw after it does not wipe its own words.
void tellChildFailure(int status);
