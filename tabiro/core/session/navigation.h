// The navigation commands the views hand on, the URL prompt, what the
// views ask of the core and the event step. Pages are loaded by
// loading.h.
#pragma once

#include "tabiro/viewer/view_requests.h"

struct KeyEvent;
struct Screen;

// Every key event a view does not use, with the view's screen. The core
// may load a page, close the screen or quit here: the calling view may be
// gone when this returns.
void runCoreCommand(Screen* screen, const KeyEvent* event);
// What the views hand on (view_requests.h): keys to runCoreCommand, links
// to loadItem or a new screen, the menu's save to the save dialog. The
// browser record registers it with the viewer.
void handleViewRequest(Screen* screen, const ViewRequest& request);

// Commands Jamp and Jump: edits a URL starting from the screen's own.
void promptForUrl(Screen* screen);
// Waits for one key and hands it to the view on display.
void handleNextEvent();
