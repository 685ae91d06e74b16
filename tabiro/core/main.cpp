// tabiro: start-up, then the screens until none is left, then shutdown.
#include "tabiro/core/startup.h"

int main(int argc, char** argv) {
  char startUrl[kStartUrlField];
  int status = 0;
  if (startUp(argc, argv, startUrl, sizeof startUrl, &status) != 0) return status;
  // The first screen and the event loop join here once the core has them.
  shutDown();
  return 0;
}
