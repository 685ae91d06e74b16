// The configuration record and the pointer to the one in use.
#include "tabiro/config/configuration.h"

#include "common/installed.h"

namespace {

Installed<Configuration> gCurrent("configuration");  // by the browser record, or a test

}  // namespace

void openConfiguration(Configuration* c) {
  loadSettingDefaults(&c->settings);
  openMediaTable(&c->mediaTypes);
}

void releaseConfiguration(Configuration* c) {
  releaseSettings(&c->settings);
  releaseMediaTable(&c->mediaTypes);
}

Configuration* useConfiguration(Configuration* c) { return gCurrent.install(c); }

GeneralSettings& generalSettings() { return configuration().settings; }
MediaTable& currentMediaTable() { return configuration().mediaTypes; }

Configuration& configuration() { return gCurrent.get(); }
