// Loading pages into screens, the navigation commands the views hand on,
// the URL prompt and the event step. loadItem, openScreenWithItem and
// runCoreCommand are declared in view_seam.h, where the viewer calls them.
#pragma once

#include "tabiro/core/view_seam.h"

struct Screen;

// Makes an item of url without referrer and loads it; nothing for null.
void loadUrl(Screen* screen, const char* url, unsigned flags);
// A new screen with its first page; null (nothing opened) when no slot or
// memory is free.
Screen* openScreenWithUrl(const char* url, unsigned flags);
// Commands Jamp and Jump: edits a URL starting from the screen's own.
void promptForUrl(Screen* screen);
// Waits for one key and hands it to the view on display.
void handleNextEvent();
