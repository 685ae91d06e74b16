// What the views ask of the core and the event step. The commands are in
// core_commands.h, pages are loaded by loading.h.
#pragma once

#include "tabiro/viewer/view_requests.h"

struct Screen;

// What the views hand on (view_requests.h): keys to runCoreCommand, links
// to loadItem or a new screen, the menu's save to the save dialog. The
// browser record registers it with the viewer.
void handleViewRequest(Screen* screen, const ViewRequest& request);

// Waits for one key and hands it to the view on display.
void handleNextEvent();
