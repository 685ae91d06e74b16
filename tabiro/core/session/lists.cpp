// Making a list page and showing it over the screen's page. The list is
// prepared like any page (the link extractor and the converter run on it)
// with the display lent to them.
#include "tabiro/core/session/lists.h"

#include <cstring>

#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/finished_page.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/list_pages.h"
#include "tabiro/core/base/own_urls.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/view.h"
#include "tabiro/viewer/view_table.h"

namespace {

// The list in the page's place, prepared with the display lent to the
// programs; the page's view is put away by the suspension.
void showOverPage(Screen* screen, Document* list) {
  if (!list) return showBottomNote(tabiroText(kListNotMadeText));
  suspendDisplay();
  View* view = makeView(list);
  if (view && replaceView(screen->view, view) == 0) {
    setViewScreen(view, screen);
    screen->listDocument = list;
    screen->listView = view;
  } else {
    destroyView(view);
    releaseDocument(list);
    list = nullptr;
  }
  resumeDisplay();
  if (!list) showBottomNote(tabiroText(kListNotMadeText));
}

}  // namespace

void showHistoryList(Screen* screen) {
  if (!screen || !screen->view) return;
  closeScreenList(screen);
  char body[kPathField];
  if (!takeUniquePath(body)) return showBottomNote(tabiroText(kListNotMadeText));
  Document* list = nullptr;
  if (writeHistoryListPage(screen->history, body) == 0)
    list = listPageDocument(kHistoryListUrl, body);
  else
    hostDelete(body);
  showOverPage(screen, list);
}

void showLinkList(Screen* screen) {
  if (!screen || !screen->view) return;
  closeScreenList(screen);
  const Document* page = screen->document;
  bool links = page && page->kind == kHtmlDocument && page->prepared && !page->preparationFailure &&
               page->linkListPath[0];
  char body[kPathField];
  long count = 0;
  if (!links) return showBottomNote(tabiroText(kNoLinksOnPageText));
  if (!takeUniquePath(body)) return showBottomNote(tabiroText(kListNotMadeText));
  if (writeLinkListPage(page, body, &count) != 0 || count == 0) {
    hostDelete(body);
    return showBottomNote(tabiroText(count == 0 ? kNoLinksOnPageText : kListNotMadeText));
  }
  showOverPage(screen, listPageDocument(kLinkListUrl, body));
}

void showScreenList(Screen* screen) {
  if (!screen || !screen->view) return;
  closeScreenList(screen);
  ScreenLine lines[kScreenSlots];
  int count = 0;
  const ScreenTable& table = screenTable();
  for (int slot = 0; slot < kScreenSlots; ++slot) {
    Screen* s = table.slots[slot];
    if (!s) continue;
    // Titles are read one at a time into one buffer: each is kept.
    const char* title = s->document ? documentTitle(s->document) : nullptr;
    // A page without a title of its own gives its URL: the list shows that
    // as a URL, without its user-info.
    if (title && title == s->document->url) title = nullptr;
    const char* url = s->item ? s->item->url : s->document ? s->document->url : "";
    lines[count++] = ScreenLine{slot, title ? hostStrdup(title) : nullptr, url, s == screen};
  }
  char body[kPathField];
  Document* list = nullptr;
  if (takeUniquePath(body)) {
    if (writeScreenListPage(lines, count, body) == 0)
      list = listPageDocument(kScreenListUrl, body);
    else
      hostDelete(body);
  }
  for (int i = 0; i < count; ++i) hostFree(const_cast<char*>(lines[i].title));
  showOverPage(screen, list);
}
