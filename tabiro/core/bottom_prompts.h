// The core's questions on the bottom line, over the page on display (or
// alone while the display is suspended or between pages): a yes-or-no
// question whose default is no, and a line (or a hidden line) the user
// may decline with ESC.
#pragma once

// True only for "y" or "Y"; any other key, RETURN included, is no.
bool askYesNo(const char* question);
// The prompt, then the edit; kEditTaken or kEditCancelled (line_editor.h).
int askBottomLine(const char* prompt, char* buffer, int capacity);
int askBottomSecret(const char* prompt, char* buffer, int capacity);
