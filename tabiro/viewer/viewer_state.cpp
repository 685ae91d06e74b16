// The viewer state record and the pointer to the one in use.
#include "tabiro/viewer/viewer_state.h"

#include "common/installed.h"

namespace {

Installed<ViewerState> gCurrent("viewer state");  // by the browser record, or a test

}  // namespace

void openViewerState(ViewerState* v) {
  v->views = ViewTable{{}, -1, 1};
  openTextBuffer(&v->text);
  v->pager = PagerState{};
  v->search = SearchState{};
  v->requests = nullptr;
}

void closeViewerState(ViewerState* v) { freeTextBlock(&v->text); }

void registerRequestHandler(ViewerState* v, ViewRequestHandler handler) { v->requests = handler; }

ViewerState* useViewerState(ViewerState* v) { return gCurrent.install(v); }

ViewTable& currentViewTable() { return viewerState().views; }
TextBuffer& currentTextBuffer() { return viewerState().text; }
PagerState& currentPager() { return viewerState().pager; }
SearchState& currentSearch() { return viewerState().search; }
ViewRequestHandler currentRequestHandler() { return viewerState().requests; }

ViewerState& viewerState() { return gCurrent.get(); }
