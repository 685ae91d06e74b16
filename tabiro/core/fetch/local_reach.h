// Whether a page may take the browser to this machine's files. A page
// from the network decides nothing about the user's files: its refresh
// and its forms never reach file: or ngres: (they would show the page a
// local file, or a directory's listing, without a key pressed), and a
// link to one is followed only when the user says so. The user's own
// moves (typed URLs, Back, Forward, Reload) and pages on this machine
// are not asked about.
#pragma once

// file: and ngres: URLs are read from this machine, not fetched.
bool isLocalUrl(const char* url);

// How the move is made.
enum ReachWay { kReachByLink, kReachByRefresh, kReachByForm };
enum LocalReach { kReachFree, kReachAsk, kReachRefused };

// The browser's own URLs (own_urls.h) are followed from its own pages
// and from this machine's (the home page), never from the network's:
// true for a move from the page at from (null: the user's own).
bool ownUrlReachable(const char* from);

// The move from the page at from (null: none, the user's own) to url.
LocalReach localReach(const char* from, const char* url, ReachWay way);
