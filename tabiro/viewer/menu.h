// The selection menu: saving to disk and up to six external viewers of a
// page's media type, run through the command processor. A menu view shows
// a page of data, or stands in for an HTML or text view's own text as its
// child.
#pragma once

struct KeyEvent;
struct Page;
struct View;

// A MenuView for the page whatever its kind; null when memory runs out.
View* createMenuView(const Page& page);
void destroyMenuView(View* menu);  // null is fine

int drawMenu(View* menu);
void hideMenu(View* menu);
void menuKey(View* menu, const KeyEvent* event);
// Viewer slot i + 1, i from 0; the menu is drawn anew afterwards.
void runViewer(View* menu, int i);
