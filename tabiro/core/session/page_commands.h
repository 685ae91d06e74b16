// Commands that go to a page: the URL prompt (Jamp and Jump), the home
// page, the help page and the source of the page on display.
#pragma once

struct Screen;

// Edits a URL starting from the screen's own; RETURN loads it on the
// screen, SHIFT+RETURN on a new one. The page already shown is not loaded
// again.
void promptForUrl(Screen* screen);
void goHome(Screen* screen);
void showHelp(Screen* screen);
// The source of the page on display, in a history entry of its own, at
// the URL its bytes came from (after a redirect, the server's). A source
// has no source of its own: the bottom line says so.
void showPageSource(Screen* screen);
