// HistoryItem: a URL to retrieve and the URL of the page it was reached
// from, plus the retrieval flags the navigation commands pass along.
#pragma once

#include <cstddef>

// A form's body sent by POST: kept with the item so that Back, Forward and
// Reload can send it again, when the user agrees.
struct PostBody {
  char* type;    // owned: the Content-Type, with a multipart boundary
  char* bytes;   // owned, length bytes
  size_t length;
};

struct HistoryItem {
  char* url;       // owned, never empty
  char* referrer;  // owned, or null
  PostBody* post;  // owned, or null for a GET
};

// Retrieval flags (one word).
enum RetrievalFlag : unsigned {
  BypassCache = 0x0001,   // the cache program is not asked
  NoProxyCache = 0x0002,  // ask a proxy for a fresh copy
  NoHistory = 0x0100,     // the load is not recorded in the history
  FromHistory = 0x0200,   // Back or Forward: a page kept prepared is shown as it was
  KeptOnly = 0x0400,      // with FromHistory: the kept page or nothing, never a fetch
};

// Copies both texts. Null for an empty or missing URL, or no memory.
HistoryItem* makeHistoryItem(const char* url, const char* referrer);
HistoryItem* copyHistoryItem(const HistoryItem* item);
// The item with a copy of post (null: none); null without memory.
HistoryItem* makePostItem(const char* url, const char* referrer, const PostBody* post);
// A copy of post, or null for null or without memory.
PostBody* copyPostBody(const PostBody* post);
void releasePostBody(PostBody* post);  // null is fine
// The same request body: both none (a GET), or the same type and bytes.
bool samePost(const PostBody* a, const PostBody* b);
void releaseHistoryItem(HistoryItem* item);  // null is fine
