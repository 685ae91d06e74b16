// The page in a screen's place: where the reader is in it, the view
// placed at a kept row, a fragment's anchor or the top, a new page put in
// (the one left kept for Back where it can be), or a move inside the page
// on display.
#pragma once

struct Document;
struct HistoryItem;
struct PostBody;
struct ReadingPosition;
struct Screen;

// Where the reader is in the screen's page, as the history keeps it;
// false when its view keeps none.
bool readingPosition(const Screen* screen, ReadingPosition* out);
// The page being left keeps where the reader was, for Back and Forward.
void keepReadingPosition(Screen* screen);
// The request names the page on display: the URL (its fragment aside),
// as loaded or as the server answered after a redirect, by the same body
// (post null: a GET), so the answer to a form posted to its own URL is no
// page of the GET.
bool namesPageShown(const Screen* screen, const char* url, const PostBody* post);
// A move inside the page on display: no fetch, a history entry of its own
// (unless the flags say none). wanted becomes the screen's item.
void moveWithinPage(Screen* screen, HistoryItem* wanted, unsigned flags, const ReadingPosition* at);
// doc in the screen's place, its view made, placed (at, else the
// fragment's anchor, else the top) and shown with the note under it; the
// history gets its entry unless the flags say none. The display is
// suspended; copy becomes the screen's item and doc its document.
void showLoadedPage(Screen* screen, HistoryItem* copy, Document* doc, unsigned flags, const ReadingPosition* at);
