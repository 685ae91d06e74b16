// Fragments: the one each link of a page names (the link extractor's
// fragment list) and the rows where the page's anchors start (the
// converter's anchors file), both kept with the document.
#pragma once

struct Document;

// The fragment of link n (line n of the list, from 0), without its "#": a
// host string, or null when the link has none, the list is missing or
// memory runs out.
char* linkFragment(const Document* doc, long n);

// The 0-based row of the rendering where the anchor the fragment names
// starts, or -1 when the page has none. The fragment is as written in the
// URL; both sides are compared percent-decoded.
long anchorRow(const Document* doc, const char* fragment);
