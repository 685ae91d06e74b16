// The single-line editor: edits a NUL-terminated Shift_JIS buffer in place
// on the screen until RETURN or TRETURN.
#pragma once

#include "tabiro/console/key_event.h"

// Results of an edit: RETURN (or TRETURN) took the text; ESC left the
// edit, and the caller acts on nothing. An edit that asked for the paging
// keys ends on ROLLUP (a page on) or ROLLDOWN (a page back) with the text
// as typed so far, for the edit to go on after the turn.
enum : int { kEditTaken = 0, kEditCancelled = -1, kEditPageOn = 1, kEditPageBack = 2 };

// The text holds at most capacity - 1 bytes. finalEvent (may be null)
// gets the event of the key that ended the edit. When the keyboard is lost
// the edit ends as ESC with the buffer emptied, so nothing is acted on.
int editLine(int column, int row, char* buffer, int capacity, KeyEvent* finalEvent);
// editLine at the cursor's position.
int editLineHere(char* buffer, int capacity, KeyEvent* finalEvent);
// The same, ending on the paging keys too: a list above the line turns
// its pages while a number is typed.
int editLineOrPageHere(char* buffer, int capacity, KeyEvent* finalEvent);
// A hidden edit (a password): nothing is drawn. RETURN takes the text;
// ESC or a lost keyboard leaves it (kEditCancelled) with the buffer wiped.
int editSecretHere(char* buffer, int capacity);
