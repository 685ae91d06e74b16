// The browser record: making it, installing its parts, releasing it.
#include "tabiro/core/program/browser.h"

#include "common/installed.h"

#include "tabiro/core/fetch/netgrab_run.h"
#include "tabiro/core/session/navigation.h"

namespace {

Installed<Browser> gCurrent("browser record");  // by main, or by a test

// Each part of the core is installed in the room that owns it.
void useCoreParts(Browser* b) {
  useScreenTable(b ? &b->screens : nullptr);
  useBackCache(b ? &b->back : nullptr);
  useFileNames(b ? &b->files : nullptr);
  useCacheClient(b ? &b->cache : nullptr);
  useFetchProgram(b ? &b->fetcher : nullptr);
  useMessageDocuments(b ? &b->messages : nullptr);
  useTrustStore(b ? &b->trust : nullptr);
  useFetchNotes(b ? &b->fetchNotes : nullptr);
}

}  // namespace

void openBrowser(Browser* b) {
  *b = Browser{};
  openConfiguration(&b->config);
  openViewerState(&b->viewer);
  registerRequestHandler(&b->viewer, handleViewRequest);
  openBackCache(&b->back);
}

void closeBrowser(Browser* b) {
  endFetchProgram(&b->fetcher);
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
  useCoreParts(b);
  return previous;
}

Browser& browser() { return gCurrent.get(); }
