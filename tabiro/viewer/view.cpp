// View records: creation by page kind, destruction, and show, hide and
// key through the table of kinds.
#include "tabiro/viewer/view.h"

#include <new>

#include "platform/textstream.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/screen.h"
#include "tabiro/viewer/document_view.h"
#include "tabiro/viewer/menu.h"
#include "tabiro/viewer/view_requests.h"

namespace {

// The braces zero the whole record, so the view starts hidden and without a screen until
// setViewScreen links one.
View* newHeaderView(int16_t type, const Page& page) {
  View* v = new (std::nothrow) View{};
  if (v) {
    v->type = type;
    v->page = page;
  }
  return v;
}

// Hands out the address of the header, the first member of DocumentView, which is what lets
// asDocumentView cast the pointer back to the full record.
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

// Only the flag is cleared; the text stays on the screen until something else draws over it.
void hideMessage(View* view) { view->flags &= uint8_t(~kViewShown); }

// A message view uses no key itself.
void messageKey(View* view, const KeyEvent* event) { passKeyToCore(view->screen, event); }

int showDocument(View* view) { return showDocumentView(asDocumentView(view)); }
void hideDocument(View* view) { hideDocumentView(asDocumentView(view)); }
void documentKey(View* view, const KeyEvent* event) { documentViewKey(asDocumentView(view), event); }

// What each kind of view does, by its type word.
struct ViewKind {
  int16_t type;
  int (*show)(View*);
  void (*hide)(View*);
  void (*key)(View*, const KeyEvent*);
};

// A type without a row here makes showView return -1, while hideView and viewKey do nothing. HTML
// and text views share the same three functions.
constexpr ViewKind kViewKinds[] = {
    {kHtmlView, showDocument, hideDocument, documentKey},
    {kTextView, showDocument, hideDocument, documentKey},
    {kMessageView, showMessage, hideMessage, messageKey},
    {kMenuView, drawMenu, hideMenu, menuKey},
};

// Null for a type no kind has.
const ViewKind* kindOf(const View* view) {
  for (const ViewKind& kind : kViewKinds)
    if (kind.type == view->type) return &kind;
  return nullptr;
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

// Ignores null and every type but HTML. The view's next show is told of the new layout through
// laidOutAnew.
void takePageLaidOutAnew(View* view, const Page& page) {
  if (!view || view->type != kHtmlView) return;
  DocumentView* v = asDocumentView(view);
  view->page = page;
  v->laidOutAnew = true;
  // The child menu holds a page record of its own, so it must be given the new one too.
  if (v->menu) v->menu->page = page;
}

// Unlike takePageLaidOutAnew this takes text views as well and leaves laidOutAnew alone, because
// the rows already there keep their places.
void takePageWhole(View* view, const Page& page) {
  if (!view || (view->type != kHtmlView && view->type != kTextView)) return;
  view->page = page;
  if (DocumentView* v = asDocumentView(view); v->menu) v->menu->page = page;
}

void destroyView(View* view) {
  if (!view) return;
  // A document view was allocated as a DocumentView, so it must be deleted as one, after the child
  // menu and link stream it owns. The other kinds are a bare View.
  if (isDocumentView(view)) {
    DocumentView* v = asDocumentView(view);
    destroyMenuView(v->menu);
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
  const ViewKind* kind = kindOf(view);
  return kind ? kind->show(view) : -1;
}

void hideView(View* view) {
  if (const ViewKind* kind = kindOf(view)) kind->hide(view);
}

void viewKey(View* view, const KeyEvent* event) {
  if (event->kind != 1) return;
  if (const ViewKind* kind = kindOf(view)) kind->key(view, event);
}
