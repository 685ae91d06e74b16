// The browser record: making it, installing its parts, releasing it.
#include "tabiro/core/program/browser.h"

#include "common/installed.h"

#include "tabiro/core/session/navigation.h"

namespace {

Installed<Browser> gCurrent("browser record");  // by main, or by a test

}  // namespace

void openBrowser(Browser* b) {
  *b = Browser{};
  openConfiguration(&b->config);
  openViewerState(&b->viewer);
  registerRequestHandler(&b->viewer, handleViewRequest);
  openBackCache(&b->back);
}

void closeBrowser(Browser* b) {
  wipeTrustStore(&b->trust);
  closeBackCache(&b->back);
  closeViewerState(&b->viewer);
  releaseConfiguration(&b->config);
}

Browser* useBrowser(Browser* b) {
  Browser* previous = gCurrent.install(b);
  useConfiguration(b ? &b->config : nullptr);
  useKeyBindings(b ? &b->bindings : nullptr);
  useViewerState(b ? &b->viewer : nullptr);
  return previous;
}

// The accessors the core's units declare for their parts.
ScreenTable& currentScreenTable() { return browser().screens; }
BackCache& currentBackCache() { return browser().back; }
FileNames& currentFileNames() { return browser().files; }
CacheClient& currentCacheClient() { return browser().cache; }
MessageDocuments& currentMessageDocuments() { return browser().messages; }
TrustStore& currentTrustStore() { return browser().trust; }
FetchNotes& currentFetchNotes() { return browser().fetchNotes; }

Browser& browser() { return gCurrent.get(); }
