// A page's <meta http-equiv=refresh> that names a URL: followed by itself
// once the page is shown, when its delay is at most a few seconds. A key
// during the wait keeps the page; a refresh to the page itself is not
// followed, and a chain of refreshes ends after a few, so none loops.
#pragma once

struct Screen;

// The delays followed, in seconds.
inline constexpr int kRefreshDelayMax = 5;
// Pages reached by refresh one after another before the chain stops.
inline constexpr int kRefreshChainMax = 10;

// The refresh URL to follow for the screen's page now (in a hostAlloc
// string), or null.
char* refreshTarget(Screen* screen, int* delay);
// The refresh target to load now (a hostAlloc string), once its delay
// passed with no key; null when there is none, when the chain of
// refreshes is long enough already, or when a page of the network
// refreshes to a local file (it stays, with a note). The loader counts the
// chain (Screen::refreshChain).
char* refreshToFollow(Screen* screen);
