// The seam between the browser core and the viewer: the only calls that
// cross between the two layers, in both directions. The core owns screens,
// documents and loading; the viewer owns views, the view table, the text
// on display and the dialogs that lend the console.
#pragma once
#include <cstddef>

#include "tabiro/core/document.h"      // the Document record views read
#include "tabiro/core/history.h"       // the ReadingPosition kept with each entry
#include "tabiro/core/history_item.h"  // the HistoryItem record of a followed link

struct KeyEvent;
struct Screen;  // defined by the core (screens.h)
struct View;    // defined by the viewer (tabiro/viewer/view.h)

// ---- The viewer, called by the core ----------------------------------

// A view for the document by its kind (1 HTML, 2 text, 3 message, any
// other a menu); null for a null document or no memory. An HTML view
// prepares the page (link extractor, converter) here if not done yet.
View* createView(Document* doc);
// Frees the view, its child menu and its link stream; never the document.
// Call removeView first when the view is in the table. Null is fine.
void destroyView(View* view);
// Links a view to the screen that owns it (keys it does not use go to the
// core with this screen). The core does this before pushView.
void setViewScreen(View* view, Screen* screen);
Screen* viewScreen(const View* view);  // null when not linked

// The view table: one view per screen, one of them on display.
// pushView: first empty slot, made current and shown. 0, or -1 when full.
int pushView(View* view);
// 0, or -1 when the view is not in the table. Removing the current view
// puts the view of the highest used slot on display.
int removeView(View* view);
View* currentView();  // null when none

// Every use of the console other than the current view runs between these
// two. They do not nest: one resumeDisplay shows the view again.
void suspendDisplay();
void resumeDisplay();

// Hands one key event to the current view; dropped when there is none.
// The view may call back into the core (below), which may free the view.
void deliverKey(const KeyEvent* event);

// Another screen's view goes on display (command RotateScreen).
void rotateScreen();

// The save dialog for the screen's document (command SaveSrc): format
// question when it offers two or more formats, then the file name.
void saveDialog(Screen* screen);
// SaveText: the document in its text form (the text rendering for HTML,
// else the document itself) through the same dialog, without the format
// question.
void saveTextDialog(Screen* screen);

// Draws the view on display again at the screen's current size (after a
// terminal resize). Nothing while the display is suspended.
void redrawDisplay();
// Paints the screen again as it stands (command Redraw); a page keeps its
// top row.
void repaintDisplay();

// The bottom line over the view on display: the prompt and the line editor there; the edit's result (0 for RETURN,
// -1 for ESC). The view is whole again afterwards, also when a long text
// scrolled it.
int askOnBottomLine(const char* prompt, char* buffer, int capacity, KeyEvent* finalEvent);
// The same for a hidden edit (a password), and a question that only y or
// Y answers yes (any other key, RETURN included, is no).
int askSecretOnBottomLine(const char* prompt, char* buffer, int capacity);
bool askYesNoOnBottomLine(const char* question);

// Where a document view's text stands: the top row on display, or where
// it was when put away. False for other views and a view never shown.
bool viewReadingPosition(View* view, ReadingPosition* out);
// The view's text at a kept position, or with row n of the text at the top
// (an anchor's): at once when it is on display, else at its next show.
void placeViewAt(View* view, const ReadingPosition& at);
void placeViewAtRow(View* view, long row);
// A clean screen for a question of the core's that draws rows of its own:
// the view on display painted again, or an empty screen while the display
// is suspended (between pages, where a child may have printed).
void clearForQuestion();
// A note on the bottom line of the text on display, gone at the next key.
void showBottomNote(const char* text);

// A child's failure, told under what it printed: its exit status and a
// wait for any key, so the redraw after it does not wipe its own words.
void tellChildFailure(int status);

// ---- The core, called by the viewer ----------------------------------

// Every key event a view does not use, with the view's screen. The core
// may load a page, close the screen or quit here: the calling view may be
// gone when this returns.
void runCoreCommand(Screen* screen, const KeyEvent* event);
// A followed link: into the given screen, or into a new screen (returns
// it, or null when none could be opened). The item is the caller's; the
// core copies what it keeps. The calling view may be gone on return.
void loadItem(Screen* screen, const HistoryItem* item, unsigned flags);
Screen* openScreenWithItem(const HistoryItem* item, unsigned flags);
// The screen's document (null when it has none), for the save dialogs.
Document* screenDocument(const Screen* screen);

// Document contents a view shows or hands on (content.h, document.h): the
// HTML page's text rendering and link list (prepared on first use), the
// content file, the external viewer command for a menu entry.
const char* textRendering(Document* doc);
const char* linkList(Document* doc);
const char* contentFile(const Document* doc);
// A text document's text as the pager shows it: its Shift_JIS rendering
// when the text is in another set (made on first use), else the body.
const char* readableText(Document* doc);
// A prepared HTML page laid out again when the console's width changed
// (content.h); true when it was.
bool relayoutPage(Document* doc);
char* expandCommand(Document* doc, const char* templ, char* out, size_t size);
// Saving (document.h), for the save dialogs.
int saveFormatCount(const Document* doc);
int saveDocument(Document* doc, const char* destination, int formatIndex);
// The fragment of link n of an HTML page (fragments.h), a host string or null.
char* linkFragment(const Document* doc, long n);
// The item of a followed link (history_item.h), made and released by the pager.
HistoryItem* makeHistoryItem(const char* url, const char* referrer);
void releaseHistoryItem(HistoryItem* item);
