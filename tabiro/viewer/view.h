// Views: making one for a page, linking it to its screen, and the three
// things every kind does (show, hide, take a key), dispatched through
// one table of kinds by the type word.
#pragma once

#include "tabiro/viewer/view_record.h"

struct KeyEvent;

// A view for the page by its kind (HTML, text, message, any other a
// menu); null when memory runs out.
View* createView(const Page& page);
// Frees the view, its child menu and its link stream. Call removeView
// first when the view is in the table. Null is fine.
void destroyView(View* view);
// Links a view to the screen that owns it (what it hands on goes to the
// core with this screen). The core does this before pushView.
void setViewScreen(View* view, Screen* screen);
Screen* viewScreen(const View* view);  // null when not linked
// The core prepared the view's page again at a new width: the next show
// of an HTML view finds its place by the share of the text above it.
void takePageLaidOutAnew(View* view, const Page& page);
// The same page or text, its rendering now whole where it was a prefix
// (the same rows first): shown again at the same top row.
void takePageWhole(View* view, const Page& page);

// 0 when the view is on display; -1 for an unknown type.
int showView(View* view);
void hideView(View* view);
// A key event (kind 1) for the view; any other event is dropped.
void viewKey(View* view, const KeyEvent* event);
