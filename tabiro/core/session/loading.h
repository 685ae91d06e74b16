// Loading pages into screens. A load fetches (or takes the page Back and
// Forward kept), hands the screen's view the finished page, places it and
// notes what the user should know under it; a move inside the page on
// display only moves the view. The calling view may be gone on return.
// Where the reader is in a page is shown_page.h's.
#pragma once

struct HistoryItem;
struct ReadingPosition;
struct Screen;

// A followed link: into the given screen, or into a new screen (returns
// it, or null when none could be opened). The item is the caller's; the
// core copies what it keeps. A link from a page of the network to a local
// file is asked about first (local_reach.h); refused, nothing is loaded.
void loadItem(Screen* screen, const HistoryItem* item, unsigned flags);
Screen* openScreenWithItem(const HistoryItem* item, unsigned flags);
// Makes an item of url without referrer and loads it; nothing for null.
void loadUrl(Screen* screen, const char* url, unsigned flags);
// A new screen with its first page; null (nothing opened) when no slot or
// memory is free.
Screen* openScreenWithUrl(const char* url, unsigned flags);

// A document made here (a page's source) shown in the screen as a page
// loaded from url, with its history entry. The document becomes the
// screen's (released when it cannot be shown).
struct Document;
void showMadeDocument(Screen* screen, const char* url, Document* doc);

// loadItem without the question, the page placed at a kept position
// (null: its fragment's anchor, else the top), for Back, Forward and
// Reload.
// False when the page stayed as it was (a scheme not fetched, a fetch
// stopped, no memory): Back and Forward then undo their step.
bool loadItemAt(Screen* screen, const HistoryItem* item, unsigned flags, const ReadingPosition* at);
