// Where the user's own definition file is.
#include "tabiro/config/user_definition.h"

#include <cstdio>

#include "platform/env.h"

int userDefinitionPath(char* out, size_t size) {
  const char* config = hostGetEnv("XDG_CONFIG_HOME");
  const char* home = hostGetEnv("HOME");
  int n;
  // A relative XDG_CONFIG_HOME is to be ignored.
  if (config && config[0] == '/')
    n = snprintf(out, size, "%s/tabiro/TABIRO.DEF", config);
  else if (home && *home)
    n = snprintf(out, size, "%s/.config/tabiro/TABIRO.DEF", home);
  else
    return -1;
  return n > 0 && size_t(n) < size ? 0 : -1;
}
