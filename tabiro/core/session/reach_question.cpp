// The local file question: the URL made readable and cut to the room the
// question leaves on the bottom line.
#include "tabiro/core/session/reach_question.h"

#include <cstdio>

#include "common/url_forms.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"

bool localReachAgreed(const HistoryItem* item) {
  switch (localReach(item->referrer, item->url, kReachByLink)) {
    case kReachFree: return true;
    case kReachRefused: showBottomNote(tabiroText(kLocalRefusedText)); return false;
    case kReachAsk: break;
  }
  const char* question = tabiroText(kOpenLocalText);
  char readable[kUrlLineSize], cut[kUrlLineSize];
  readableUrl(item->url, readable, sizeof readable);
  int room = screenTextColumns() - 1 - (hostTextWidth(question) - 2);  // less "%s"
  fitToColumns(readable, room, cut, sizeof cut);
  char asked[kUrlLineSize + kRowTextField];
  snprintf(asked, sizeof asked, question, cut);
  return askYesNo(asked);
}
