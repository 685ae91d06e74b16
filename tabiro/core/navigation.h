// Loading pages into screens, the navigation commands the views hand on,
// the URL prompt and the event step.
#pragma once

#include "tabiro/viewer/view_requests.h"

struct HistoryItem;
struct KeyEvent;
struct Screen;

// Every key event a view does not use, with the view's screen. The core
// may load a page, close the screen or quit here: the calling view may be
// gone when this returns.
void runCoreCommand(Screen* screen, const KeyEvent* event);
// A followed link: into the given screen, or into a new screen (returns
// it, or null when none could be opened). The item is the caller's; the
// core copies what it keeps. The calling view may be gone on return. A
// link from a page of the network to a local file is asked about first
// (local_reach.h); refused, nothing is loaded.
void loadItem(Screen* screen, const HistoryItem* item, unsigned flags);
Screen* openScreenWithItem(const HistoryItem* item, unsigned flags);
// What the views hand on (view_requests.h): keys to runCoreCommand, links
// to loadItem or a new screen, the menu's save to the save dialog. The
// browser record registers it with the viewer.
void handleViewRequest(Screen* screen, const ViewRequest& request);

// Makes an item of url without referrer and loads it; nothing for null.
void loadUrl(Screen* screen, const char* url, unsigned flags);
// A new screen with its first page; null (nothing opened) when no slot or
// memory is free.
Screen* openScreenWithUrl(const char* url, unsigned flags);
// Commands Jamp and Jump: edits a URL starting from the screen's own.
void promptForUrl(Screen* screen);
// Waits for one key and hands it to the view on display.
void handleNextEvent();
