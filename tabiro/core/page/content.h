// The HTML preparation: the link extractor, then the converter
// (preparation_steps), their outputs moved to unique names the document
// keeps (prepared_files); the controls shown with new values, the page
// laid out anew at a new width. The Shift_JIS form of a text is
// readable_text.h's, the page title page_title.h's; the viewer commands'
// templates are expanded by the viewer (tabiro/viewer/command_line.h).
#pragma once

#include "tabiro/core/base/document_record.h"

// 0 on success, -1 on failure. Runs once per document unless the order
// file could not even be written (then the next use tries again).
int prepareHtml(Document* doc);
// prepareHtml, but a page over kFirstScreenPageBytes (first_screen.h) is
// laid out first only as far as a prefix, for its first screen: the link
// lists are the whole page's, the rendering holds the whole one's first
// rows, the anchors and forms wait for completeHtml (restPending).
int prepareHtmlFirstScreen(Document* doc);
// The rest of a page prepareHtmlFirstScreen laid out in part: the whole
// rendering in place of the prefix's, with the anchors and forms. 1 when
// nothing was pending, else as prepareHtml.
int completeHtml(Document* doc);
// Shows the page's controls with the values of the edits file: the
// converter runs again on the kept marked page and its rendering replaces
// the document's. 0, or -1 (the old rendering stays).
int showFormValues(Document* doc, const char* editsPath);
// showFormValues with the values the document's forms hold now.
int showKeptFormValues(Document* doc);
// HTML only (null for other kinds): the path, preparing the page first
// when it has not been prepared. Empty when no file could be kept.
const char* textRendering(Document* doc);
const char* linkList(Document* doc);
// HTML: when the console's text columns are not those the page was laid
// out at (a resize), its rendering and lists go and it is prepared anew.
// True when it was.
bool relayoutPage(Document* doc);
