// What a load says on the bottom line: a scheme retrieval does not read,
// a fragment the page lacks, a fetch the user stopped, no free screen, and
// the one note under a page just loaded.
#pragma once

struct Document;

// Whether a load stops before anything changes: a scheme retrieval does
// not read, with a page on display that can stay, is refused with a note
// naming the scheme. With none open yet (start-up) the message page
// stands in, so it is not refused.
bool refusedScheme(const char* url);
// The fragment (without its #) names no anchor of the page.
void noteUnknownFragment(const char* fragment);
// One note under a page just loaded (hash: its URL's fragment with the
// #, or null): a cut body first, then a fragment the page lacks, then
// what the cache has to say, then what the fetch program went without
// (both wait for a page they can stand on).
void showLoadNote(const Document* doc, bool fragmentFound, const char* hash);
void noteFetchStopped();
void noteNoMoreScreens();
