// Telling a failed child.
#include "tabiro/viewer/child_failure.h"

#include <cstdio>

#include "platform/limits.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"

// Prints the status text where the cursor stands, cut to the local buffer, then blocks until
// waitKeyEvent returns; which key came is ignored.
void tellChildFailure(int status) {
  char line[kScreenColumns * 2];
  snprintf(line, sizeof line, tabiroText(kCommandFailedText), status);
  putString(line);
  KeyEvent event;
  waitKeyEvent(&event);
}
