// The lists the browser shows over a screen's page (list_pages.h): the
// screen's history, the page's links and the open screens. A list stands
// in the page's place until a choice or another command; the page waits
// with its text put away at its place (screens.h), so leaving the list
// shows it as it was. The choices are followed links: the link list's are
// the page's own, the others the browser's own URLs (own_urls.h).
#pragma once

struct Screen;

// Commands HistoryList, LinkList and ScreenList. A list that cannot be
// made (no links, no work file) is said on the bottom line instead.
void showHistoryList(Screen* screen);
void showLinkList(Screen* screen);
void showScreenList(Screen* screen);
