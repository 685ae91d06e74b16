// The screens and the display: switching screens with a note of the one
// shown, and the display put away for the shell and for a stopped job.
#include "tabiro/core/session/display_commands.h"

#include <cstdio>

#include "platform/env.h"
#include "platform/limits.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "tabiro/core/session/page_info.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/child_failure.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

// "画面 k/n" for a moment after the switch.
void sayScreenNumber() {
  int k = 0, n = 0;
  if (screenNumber(viewScreen(currentView()), &k, &n) != 0) return;
  char note[32];
  snprintf(note, sizeof note, tabiroText(kScreenNumberText), k, n);
  showBottomNote(note);
}

void runShell() {
  const char* comspec = hostComspec();
  if (!comspec || !*comspec) return;
  char* argv[] = {const_cast<char*>(comspec), nullptr};
  ChildResult result{};
  int ran = hostRunChild(comspec, argv, &result);
  terminalDropTypedKeys();
  if (ran != 0) return;
  // A shell that could not start says why; the redraw must not wipe it.
  if (result.termination == kChildNormal && result.status != 0) tellChildFailure(result.status);
}

}  // namespace

void showNextScreen() {
  rotateScreen();
  sayScreenNumber();
}

void goToScreen(Screen* from, int slot) {
  Screen* to = slot >= 0 && slot < kScreenSlots ? screenTable().slots[slot] : nullptr;
  if (!to || to == from) return;
  bringViewToDisplay(shownView(to));
  sayScreenNumber();
}

void runShellCommand() {
  suspendDisplay();
  runShell();
  resumeDisplay();
}

void suspendBrowser() {
  suspendDisplay();
  terminalSuspend();
  resumeDisplay();
}
