// Bottom-line questions of the core.
#include "tabiro/core/bottom_prompts.h"

#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"

namespace {

void bottomPrompt(const char* prompt) {
  cursorToBottomRow(screenLines());
  eraseToEndOfLine();
  putString(prompt);
}

}  // namespace

bool askYesNo(const char* question) {
  bottomPrompt(question);
  KeyEvent event{};
  bool yes = waitKeyEvent(&event) && (event.ch == 'y' || event.ch == 'Y');
  cursorToBottomRow(screenLines());
  eraseToEndOfLine();
  return yes;
}

int askBottomLine(const char* prompt, char* buffer, int capacity) {
  bottomPrompt(prompt);
  return editLineHere(buffer, capacity, nullptr);
}

int askBottomSecret(const char* prompt, char* buffer, int capacity) {
  bottomPrompt(prompt);
  return editSecretHere(buffer, capacity);
}
