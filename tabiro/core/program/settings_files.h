// The definition files a run reads: the /C file alone, or the shipped
// TABIRO.DEF beside the program and then the user's own, when there is
// one. Their special lines go to the console (key bindings) and to the
// media types (extension rules).
#pragma once

struct StartOptions;

// 0, or -1 with *exitStatus for the first file's fault (reported with
// its path and line). The settings are completed either way.
int readSettings(const StartOptions* o, int* exitStatus);
