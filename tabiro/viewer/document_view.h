// The HTML and text views: show, hide and key of the two document kinds,
// the link-number entry and the link list look-up, and where the text
// stands for the history.
#pragma once

#include "platform/limits.h"
#include "tabiro/viewer/view_record.h"

struct KeyEvent;

int showDocumentView(DocumentView* view);
void hideDocumentView(DocumentView* view);
void documentViewKey(DocumentView* view, const KeyEvent* event);

// Started by an HTML view with the digit typed; may hand a link to the
// core, after which the view may be gone.
void enterLinkNumber(DocumentView* view, char first);

// One link list line: a URL line's bytes and the line end, plus the NUL.
constexpr int kLinkLineSize = kUrlLineSize + 1;
// The URL of link n (line n of the link list, from 0), or null. Valid
// until the next call.
const char* findLink(View* view, long n);

// Where a document view's text stands: the top row on display, or where
// it was when put away. False for other views and a view never shown.
bool viewReadingPosition(View* view, SavedPosition* out);
// The view's text at a kept position, or with row n of the text at the top
// (an anchor's): at once when it is on display, else at its next show.
void placeViewAt(View* view, const SavedPosition& at);
void placeViewAtRow(View* view, long row);
