// The title of an HTML page, as the converter puts it at the top of its
// rendering.
#pragma once

struct Document;

// The HTML case of documentTitle: a "TITLE : " or "Page Title: " line
// among the first three of the text rendering, else the URL. Valid until
// the next call.
const char* pageTitle(Document* doc);
