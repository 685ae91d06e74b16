// AddBookmark and ShowBookmark: the page on display added to the user's
// bookmark page, and that page shown.
#pragma once

struct Screen;

// The screen's page appended to the bookmark page; the bottom line says
// it was, or what stood in the way.
void addBookmarkHere(Screen* screen);
// The user's bookmark page loaded; the shipped one stands in for one that
// cannot be used, and says why.
void showBookmarks(Screen* screen);
