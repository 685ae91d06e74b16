// Pages as the viewer gets them: the core prepares a document whole (the
// link extractor and the converter for HTML, the console's form of a text
// in another set), or a large one first for its first screen, and hands
// its view a finished Page (again after a resize: showAtNewWidth in
// session/screens).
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
// makeView, but a large document not yet prepared is prepared first only
// for its first screen: an HTML page laid out as far as a prefix
// (prepareHtmlFirstScreen), a text in another set converted as far as
// one (readableTextFirstScreen); completePage and finishPage then give
// the whole.
View* makeFirstScreenView(Document* doc);
// The rest of a document makeFirstScreenView prepared in part
// (restPending): completeHtml or completeText by its kind. 1 when nothing
// was pending, 0 when the whole is there, -1 when its preparation failed.
int completePage(Document* doc);
