// The page's source: its bytes as they came, shown as a text in the
// page's charset (converted for the console like any text). It is a
// document of its own, at "view-source:" and the page's URL, with its own
// history entry; retrieval makes it again for that entry (Back, Forward,
// Reload) from the page as the cache or the fetch gives it.
#pragma once

struct Document;

extern const char kViewSourcePrefix[];  // "view-source:"

// True for a view-source: URL (the prefix in any case).
bool isViewSourceUrl(const char* url);
// The URL after the prefix (the page's), or null for another URL.
const char* viewSourceTarget(const char* url);
// "view-source:" and url, a host string; null without memory.
char* viewSourceUrlOf(const char* url);

// A text document at url of a copy of page's body, typed text/plain in
// the page's charset when one is known. Null for a page without bytes (a
// message), or when no work file or memory is left.
Document* sourceDocument(const Document* page, const char* url);
