// The viewer state record and the pointer to the one in use.
#include "tabiro/viewer/viewer_state.h"

#include <cstdio>
#include <cstdlib>

namespace {

ViewerState* gCurrent = nullptr;  // set by the browser record, or by a test

}  // namespace

void openViewerState(ViewerState* v) {
  v->views = ViewTable{{}, -1, 1};
  openTextBuffer(&v->text);
  v->pager = PagerState{};
  v->search = SearchState{};
}

void closeViewerState(ViewerState* v) { freeTextBlock(&v->text); }

ViewerState* useViewerState(ViewerState* v) {
  ViewerState* previous = gCurrent;
  gCurrent = v;
  return previous;
}

ViewTable& currentViewTable() { return viewerState().views; }
TextBuffer& currentTextBuffer() { return viewerState().text; }
PagerState& currentPager() { return viewerState().pager; }
SearchState& currentSearch() { return viewerState().search; }

ViewerState& viewerState() {
  if (!gCurrent) {
    fputs("tabiro: no viewer state installed\n", stderr);
    abort();
  }
  return *gCurrent;
}
