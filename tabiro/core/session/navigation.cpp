// What the views hand on and the event step: keys go to the core's
// commands, links to a load, a new screen or one of the browser's own
// URLs. A load or a close may free the view whose key handler called us;
// nothing here touches a view after handing it over.
#include "tabiro/core/session/navigation.h"

#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/base/own_urls.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/session/bookmark_commands.h"
#include "tabiro/core/session/core_commands.h"
#include "tabiro/core/session/display_commands.h"
#include "tabiro/core/session/history_moves.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/save_commands.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/view_table.h"

namespace {

// One of the browser's own URLs followed: from a list or a page of this
// machine it is carried out; any other is refused as a load would refuse
// a scheme it does not fetch.
void followOwnUrl(Screen* screen, const HistoryItem* item, bool fromList) {
  OwnUrl own = parseOwnUrl(item->url);
  if (!fromList && !ownUrlReachable(item->referrer)) own.kind = OwnUrlKind::kNone;
  switch (own.kind) {
    case OwnUrlKind::kHistoryEntry: return goToHistoryEntry(screen, own.number);
    case OwnUrlKind::kScreen: return goToScreen(screen, own.number);
    case OwnUrlKind::kBookmarks: return showBookmarks(screen);
    case OwnUrlKind::kList:
    case OwnUrlKind::kNone: return loadItem(screen, item, 0);
  }
}

}  // namespace

void handleViewRequest(Screen* screen, const ViewRequest& request) {
  switch (request.kind) {
    case ViewRequestKind::kKey: return runCoreCommand(screen, request.event);
    case ViewRequestKind::kSave:
      closeScreenList(screen);
      return saveDialog(screen);
    case ViewRequestKind::kFollow: break;
  }
  // A link of a list is the page's: it goes from the page, which comes
  // back first.
  bool fromList = screen && screen->listView;
  const char* referrer = request.referrer;
  if (fromList) {
    referrer = screen->document ? screen->document->url : nullptr;
    closeScreenList(screen);
  }
  HistoryItem* item = makeHistoryItem(request.url, referrer);
  if (!item) return;
  if (isOwnUrl(item->url))
    followOwnUrl(screen, item, fromList);
  else if (request.newScreen)
    openScreenWithItem(item, 0);
  else if (screen)
    loadItem(screen, item, 0);
  releaseHistoryItem(item);
}

// No key can come any more (the terminal went away): every screen closes,
// so the run ends and shuts down as after Quit.
void handleNextEvent() {
  KeyEvent event = {};
  event.kind = 1;
  if (!waitKeyEvent(&event)) return closeAllScreens();
  deliverKey(&event);
}
