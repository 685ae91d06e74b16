// The user's own definition file, read after the shipped one (never after
// a /C file, which is the whole configuration): what it names changes,
// everything else stays as shipped.
#pragma once
#include <cstddef>

// $XDG_CONFIG_HOME/tabiro/TABIRO.DEF, else ~/.config/tabiro/TABIRO.DEF.
// 0, or -1 when neither variable names a place or the path does not fit.
int userDefinitionPath(char* out, size_t size);
