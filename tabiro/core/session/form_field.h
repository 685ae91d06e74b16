// Command FormField: the user picks a control of the page by its number
// and edits it on the bottom line, toggles it, chooses an option, resets
// its form or submits it. The page is then shown again with the new
// values, at the same place; a submission loads its answer.
#pragma once

struct Screen;

void formFieldCommand(Screen* screen);

// Bytes between the console (Shift_JIS) and the forms (UTF-8). A line
// break of a text area is shown as the kLineBreakMark character, which
// the edit turns back into one. Host strings, or null without memory.
char* formTextForConsole(const char* utf8);
char* formTextFromConsole(const char* sjis);
