// Fragments: the rows where the page's anchors start (the converter's
// anchors file, kept with the document). Each link's fragment is read by
// the viewer's link-number entry (tabiro/viewer/link_list.h).
#pragma once

struct Document;

// The 0-based row of the rendering where the anchor the fragment names
// starts, or -1 when the page has none. The fragment is as written in the
// URL; both sides are compared percent-decoded.
long anchorRow(const Document* doc, const char* fragment);
