// Bottom-line questions of the core. They stand over the page on display,
// so what the user answers about stays in view.
#include "tabiro/core/bottom_prompts.h"

#include "tabiro/viewer/bottom_line.h"

bool askYesNo(const char* question) { return askYesNoOnBottomLine(question); }

int askBottomLine(const char* prompt, char* buffer, int capacity) {
  return askOnBottomLine(prompt, buffer, capacity, nullptr);
}

int askBottomSecret(const char* prompt, char* buffer, int capacity) {
  return askSecretOnBottomLine(prompt, buffer, capacity);
}
