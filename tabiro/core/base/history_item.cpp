// HistoryItem records: owned copies of the URL, the referrer and a POST body.
#include "tabiro/core/base/history_item.h"

#include <cstring>

#include "common/visible_text.h"
#include "platform/memory.h"

// Builds, copies, compares and frees requests, each record owning its strings. copyHistoryItem
// goes through makePostItem, which calls this function and then copyPostBody, so a copied URL is
// filtered again like a new one. A step that fails hands the partly built record to the release
// functions, so its pointers must all be set before the first check.
HistoryItem* makeHistoryItem(const char* url, const char* referrer) {
  if (url == nullptr || *url == '\0') return nullptr;
  auto* item = static_cast<HistoryItem*>(hostAlloc(sizeof(HistoryItem)));
  if (item == nullptr) return nullptr;
  // Every URL the browser goes to passes here: no control byte goes on.
  item->url = visibleTextCopy(url);
  item->referrer = referrer ? visibleTextCopy(referrer) : nullptr;
  item->post = nullptr;
  if (item->url == nullptr || (referrer && item->referrer == nullptr)) {
    releaseHistoryItem(item);
    return nullptr;
  }
  return item;
}

HistoryItem* copyHistoryItem(const HistoryItem* item) {
  if (item == nullptr) return nullptr;
  return makePostItem(item->url, item->referrer, item->post);
}

HistoryItem* makePostItem(const char* url, const char* referrer, const PostBody* post) {
  HistoryItem* item = makeHistoryItem(url, referrer);
  // Without a post the result stands as it is: a GET item, or null when making it failed.
  if (item == nullptr || post == nullptr) return item;
  item->post = copyPostBody(post);
  if (item->post == nullptr) {
    releaseHistoryItem(item);
    return nullptr;
  }
  return item;
}

PostBody* copyPostBody(const PostBody* post) {
  if (post == nullptr) return nullptr;
  auto* copy = static_cast<PostBody*>(hostAlloc(sizeof(PostBody)));
  if (copy == nullptr) return nullptr;
  copy->type = hostStrdup(post->type ? post->type : "");
  // The extra byte keeps the request above zero for an empty body, so null means a failed
  // allocation. It is never set: read bytes by length, not as a string.
  copy->bytes = static_cast<char*>(hostAlloc(post->length + 1));
  copy->length = post->length;
  if (copy->type == nullptr || copy->bytes == nullptr) {
    releasePostBody(copy);
    return nullptr;
  }
  if (post->length) memcpy(copy->bytes, post->bytes, post->length);
  return copy;
}

bool samePost(const PostBody* a, const PostBody* b) {
  if (!a || !b) return a == b;
  // A null type counts as "", matching what copyPostBody stores, so a copy equals its source.
  // Lengths are compared first, which keeps memcmp within both bodies.
  return a->length == b->length && strcmp(a->type ? a->type : "", b->type ? b->type : "") == 0 &&
         (a->length == 0 || memcmp(a->bytes, b->bytes, a->length) == 0);
}

void releasePostBody(PostBody* post) {
  if (post == nullptr) return;
  hostFree(post->type);
  hostFree(post->bytes);
  hostFree(post);
}

void releaseHistoryItem(HistoryItem* item) {
  if (item == nullptr) return;
  hostFree(item->url);
  hostFree(item->referrer);
  releasePostBody(item->post);
  hostFree(item);
}
