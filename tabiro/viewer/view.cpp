// View records: creation by page kind, the type-word dispatch of show,
// hide and key, destruction, and the link look-up in the link list.
#include "tabiro/viewer/view.h"

#include <cstring>
#include <new>

#include "platform/textstream.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/screen.h"
#include "tabiro/viewer/menu.h"
#include "tabiro/viewer/pager.h"
#include "tabiro/viewer/view_requests.h"

namespace {

// The result buffer of the link look-up: the link it hands out stays
// valid until the next look-up.
char gFound[kLinkLineSize];

View* newHeaderView(int16_t type, const Page& page) {
  View* v = new (std::nothrow) View{};
  if (v) {
    v->type = type;
    v->page = page;
  }
  return v;
}

View* newDocumentView(int16_t type, const Page& page) {
  DocumentView* v = new (std::nothrow) DocumentView{};
  if (!v) return nullptr;
  v->header.type = type;
  v->header.page = page;
  return &v->header;
}

int showMessage(View* view) {
  clearScreen();
  const char* text = view->page.message;
  putString(text ? text : "");
  view->flags |= kViewShown;
  return 0;
}

// Reads one line into gFound; 0 when it fit one piece ending with LF,
// 1 when it took more pieces, -1 at the end of the stream.
int readLinkLine(TextStream* s) {
  bool first = true, more = false;
  for (;;) {
    if (!textGets(gFound, kLinkLineSize, s)) return -1;
    size_t n = strlen(gFound);
    if (!first) more = true;
    first = false;
    if (n > 0 && gFound[n - 1] == '\n') return more ? 1 : 0;
  }
}

// The stream from its first line again. Text streams have no seek, so the
// list is opened anew.
void rewindLinks(DocumentView* v) {
  textClose(v->linkStream);
  const char* path = v->header.page.linkListPath;
  v->linkStream = path && path[0] ? textOpenOwnFile(path) : nullptr;
}

}  // namespace

View* createView(const Page& page) {
  switch (page.kind) {
    case kHtmlPage: return newDocumentView(kHtmlView, page);
    case kTextPage: return newDocumentView(kTextView, page);
    case kMessagePage: return newHeaderView(kMessageView, page);
    default: return newHeaderView(kMenuView, page);
  }
}

View* createMenuView(const Page& page) { return newHeaderView(kMenuView, page); }

void takePageLaidOutAnew(View* view, const Page& page) {
  if (!view || view->type != kHtmlView) return;
  view->page = page;
  asDocumentView(view)->laidOutAnew = true;
  if (DocumentView* v = asDocumentView(view); v->menu) v->menu->page = page;
}

void destroyView(View* view) {
  if (!view) return;
  if (isDocumentView(view)) {
    DocumentView* v = asDocumentView(view);
    destroyView(v->menu);
    if (v->linkStream) textClose(v->linkStream);
    delete v;
    return;
  }
  delete view;
}

void setViewScreen(View* view, Screen* screen) {
  if (view) view->screen = screen;
}

Screen* viewScreen(const View* view) { return view ? view->screen : nullptr; }

int showView(View* view) {
  switch (view->type) {
    case kHtmlView:
    case kTextView: return showDocumentView(asDocumentView(view));
    case kMessageView: return showMessage(view);
    case kMenuView: return drawMenu(view);
    default: return -1;
  }
}

void hideView(View* view) {
  switch (view->type) {
    case kHtmlView:
    case kTextView: return hideDocumentView(asDocumentView(view));
    case kMessageView:
    case kMenuView: view->flags &= uint8_t(~kViewShown); return;
    default: return;
  }
}

void viewKey(View* view, const KeyEvent* event) {
  if (event->kind != 1) return;
  switch (view->type) {
    case kHtmlView:
    case kTextView: return documentViewKey(asDocumentView(view), event);
    case kMessageView: return passToCore(view, event);
    case kMenuView: return menuKey(view, event);
    default: return;
  }
}

void passToCore(View* view, const KeyEvent* event) {
  if (view->screen) requestCore(view->screen, ViewRequest{ViewRequestKind::kKey, event, nullptr, nullptr, false});
}

const char* findLink(View* view, long n) {
  if (view->type != kHtmlView || n < 0) return nullptr;
  DocumentView* v = asDocumentView(view);
  if (!v->linkStream) return nullptr;
  rewindLinks(v);
  if (!v->linkStream) return nullptr;
  int got = 0;
  for (long i = 0; i <= n; ++i) {
    got = readLinkLine(v->linkStream);
    if (got < 0) return nullptr;
  }
  if (got != 0) return nullptr;
  size_t len = strlen(gFound);
  while (len > 0 && strchr("\t\n\r ", gFound[len - 1])) gFound[--len] = '\0';
  if (char* space = strchr(gFound, ' ')) *space = ':';
  return gFound;
}
