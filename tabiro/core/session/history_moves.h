// Moves through a screen's history: Back, Forward, an entry of the history
// list, and Reload, each asking first before a POST is sent again.
#pragma once

struct Screen;

// The page on display fetched again with the load flags (loading.h), at
// the row it was read at.
void reloadPage(Screen* screen, unsigned flags);
// Back and Forward; at either end the bottom line says there is nowhere
// to go.
void goBack(Screen* screen);
void goForward(Screen* screen);
// The history list's choice: entry i (from the oldest), as Back and
// Forward would reach it; the entry on display is only shown again.
void goToHistoryEntry(Screen* screen, int i);
