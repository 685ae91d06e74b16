// Commands on the screens and the display rather than on a page: the next
// screen, a screen chosen from the list, the shell, CTRL+Z.
#pragma once

struct Screen;

// The next screen on display, and "画面 k/n" for a moment.
void showNextScreen();
// The screen list's choice: the screen in slot on display as it was (the
// one already shown, or an empty slot, changes nothing).
void goToScreen(Screen* from, int slot);
// The command processor (COMSPEC) with the display put away; a shell that
// could not start says why.
void runShellCommand();
// CTRL+Z: the display put away while the job is stopped, drawn again when
// it goes on.
void suspendBrowser();
