// Pages as the viewer gets them: the core prepares a document whole (the
// link extractor and the converter for HTML, the Shift_JIS form of a text
// in another set) and hands its view a finished Page; after a resize it
// prepares the pages on the screens again and tells their views.
#pragma once

#include "tabiro/viewer/page.h"

struct Document;
struct View;

// Prepares doc as far as it needs (an HTML page laid out at another width
// is prepared again) and describes it in out: an HTML page whose
// preparation failed is a message saying so. False for a null document.
bool finishPage(Document* doc, Page* out);
// A view of the finished page, not yet linked to a screen; null for a
// null document or no memory.
View* makeView(Document* doc);

// The console's text columns changed: every screen's HTML page is laid
// out again at the new width and its view told; the view on display is
// drawn again (at once, or when a suspended display resumes).
void showAtNewWidth();
