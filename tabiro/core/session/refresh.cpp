// Following a page's refresh.
#include "tabiro/core/session/refresh.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/memory.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/keyboard.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"

namespace {

// Picks the URL a page's refresh leads to and decides whether it is loaded now. refreshToFollow
// takes the candidate from refreshTarget, has localReach judge it, then tests the chain and only
// last waits out the delay, polling the keys. A candidate turned down on the way is freed here;
// one that passes belongs to the caller.
constexpr auto kKeyPoll = std::chrono::milliseconds(50);

// Without a '#' this is the whole length: "a.htm#top" and "a.htm" both give 5.
size_t withoutFragment(const char* url) { return strcspn(url, "#"); }

// Comparing the lengths first keeps "a.htm" from matching "a.html". A null URL matches nothing.
bool samePage(const char* a, const char* b) {
  if (!a || !b) return false;
  size_t n = withoutFragment(a);
  return n == withoutFragment(b) && strncmp(a, b, n) == 0;
}

// True when the delay passed with no key pressed.
bool waitedOut(int seconds) {
  // A delay of 0 skips the loop, so the refresh is followed without a look at the keys.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    KeyEvent event{};
    if (readKeyEvent(&event)) return false;
    std::this_thread::sleep_for(kKeyPoll);
  }
  return true;
}

}  // namespace

char* refreshTarget(Screen* screen, int* delay) {
  Document* doc = screen ? screen->document : nullptr;
  FormSet* set = documentForms(doc);
  if (!set || !set->refreshUrl || !*set->refreshUrl) return nullptr;
  if (set->refreshDelay < 0 || set->refreshDelay > kRefreshDelayMax) return nullptr;
  if (samePage(set->refreshUrl, doc->url)) return nullptr;
  // After a redirect the item's URL can differ from the document's, and a refresh to either would
  // load the same page again.
  if (screen->item && samePage(set->refreshUrl, screen->item->url)) return nullptr;
  *delay = set->refreshDelay;
  return hostStrdup(set->refreshUrl);
}

char* refreshToFollow(Screen* screen) {
  int delay = 0;
  char* url = refreshTarget(screen, &delay);
  if (url && localReach(screen->document->url, url, kReachByRefresh) == kReachRefused) {
    showBottomNote(tabiroText(kLocalRefusedText));
    hostFree(url);
    return nullptr;
  }
  // The chain is tested first, so a page that ends it costs no wait: with refreshChain at 10
  // nothing is followed.
  if (url && (screen->refreshChain >= kRefreshChainMax || !waitedOut(delay))) {
    hostFree(url);
    return nullptr;
  }
  return url;
}
