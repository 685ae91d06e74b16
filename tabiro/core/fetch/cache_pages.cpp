// The cache program's side of retrieval: copies of its bodies read as
// responses, and pages handed to it.
#include "tabiro/core/fetch/cache_pages.h"

#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/fetch/response_files.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/fixed_pages.h"

Document* lookUpCache(const char* url) {
  const char* header = nullptr;
  const char* cachedBody = nullptr;
  if (cacheLookUp(url, &header, &cachedBody) != 0) return nullptr;
  char body[kPathField];
  if (!takeUniquePath(body)) return messageDocument(kMessageNoWorkFile);
  // A cached body that cannot be copied is no hit: fetch the page instead.
  if (copyFile(cachedBody, body) != 0) {
    hostDelete(body);
    return nullptr;
  }
  return readCopiedResponse(url, body, header);
}

void storeInCache(const Document* doc) {
  if (!isOneLineValue(doc->url)) return;
  if (doc->responsePath[0]) {
    cacheStore(doc->url, doc->responsePath, receivedBody(doc));
    return;
  }
  char response[kPathField];
  boundedCopy(response, sizeof response, workPath(kResponseName));
  TextStream* out = textOpen(response, "w");
  if (out == nullptr) return;
  textPrintf(out, "HTTP/1.0 200 Ok\n");
  textPrintf(out, "X-Real-URI: %s\n", doc->url);
  const char* type = doc->mediaType ? mediaTypeName(doc->mediaType) : nullptr;
  if (type != nullptr) textPrintf(out, "Content-Type: %s\n", type);
  if (textClose(out) == 0) cacheStore(doc->url, response, receivedBody(doc));
  hostDelete(response);
}
