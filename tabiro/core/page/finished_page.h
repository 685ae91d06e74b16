// Pages as the viewer gets them: the core prepares a document whole (the
// link extractor and the converter for HTML, the Shift_JIS form of a text
// in another set) and hands its view a finished Page (again after a
// resize: showAtNewWidth in session/screens).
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
// makeView, but a large HTML page not yet prepared is laid out first only
// for its first screen (prepareHtmlFirstScreen); completeHtml and
// finishPage then give the whole.
View* makeFirstScreenView(Document* doc);
