// The configuration record and the pointer to the one in use.
#include "tabiro/config/configuration.h"

#include <cstdio>
#include <cstdlib>

namespace {

Configuration* gCurrent = nullptr;  // set by the browser record, or by a test

}  // namespace

void openConfiguration(Configuration* c) {
  loadSettingDefaults(&c->settings);
  openMediaTable(&c->mediaTypes);
}

void releaseConfiguration(Configuration* c) {
  releaseSettings(&c->settings);
  releaseMediaTable(&c->mediaTypes);
}

Configuration* useConfiguration(Configuration* c) {
  Configuration* previous = gCurrent;
  gCurrent = c;
  return previous;
}

GeneralSettings& generalSettings() { return configuration().settings; }
MediaTable& currentMediaTable() { return configuration().mediaTypes; }

Configuration& configuration() {
  if (!gCurrent) {
    fputs("tabiro: no configuration installed\n", stderr);
    abort();
  }
  return *gCurrent;
}
