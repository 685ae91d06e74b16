// The browser's own URLs: the links of the pages it makes (the history,
// link and screen lists) and of the shipped home page. They name an entry
// of the screen's history, an open screen or the user's bookmarks; the
// core carries them out and never fetches them, and a page of the network
// never reaches them (local_reach.h).
#pragma once
#include <cstddef>

enum class OwnUrlKind {
  kNone,          // not one of ours (or a tabiro: URL of no known form)
  kHistoryEntry,  // tabiro://history/N: entry N of the screen's history, from the oldest
  kScreen,        // tabiro://screen/N: the screen in slot N
  kBookmarks,     // tabiro://bookmarks: the user's bookmark page
  kList,          // tabiro://history, tabiro://links, tabiro://screens: a list itself
};

struct OwnUrl {
  OwnUrlKind kind;
  int number;  // the entry or the slot; 0 for the others
};

// True for a URL of the tabiro: scheme (in any case), known or not.
bool isOwnUrl(const char* url);
OwnUrl parseOwnUrl(const char* url);

// The URLs the lists write and carry as their own.
extern const char kHistoryListUrl[];
extern const char kLinkListUrl[];
extern const char kScreenListUrl[];
// "tabiro://history/N" or "tabiro://screen/N" into out.
void ownNumberedUrl(OwnUrlKind kind, int number, char* out, size_t size);
