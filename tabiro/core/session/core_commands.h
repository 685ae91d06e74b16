// The commands the core carries out: one row per command id, its handler
// in the unit of its kind (history_moves, page_commands, display_commands,
// bookmark_commands, lists, save_commands, form_field, page_info).
#pragma once

struct KeyEvent;
struct Screen;

// Every key event a view does not use, with the view's screen. The core
// may load a page, close the screen or quit here: the calling view may be
// gone when this returns.
void runCoreCommand(Screen* screen, const KeyEvent* event);
