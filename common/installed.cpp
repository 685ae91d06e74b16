// The note of a record read before one was installed.
#include "common/installed.h"

#include <cstdio>
#include <cstdlib>

void noRecordInstalled(const char* what) {
  fprintf(stderr, "tabiro: no %s installed\n", what);
  abort();
}
