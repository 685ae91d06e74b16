// A retrieval's work files: unique names for the bodies, the response
// read around one, the response file a page keeps for the cache.
#include "tabiro/core/fetch/response_files.h"

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/document.h"

Document* readCopiedResponse(const char* url, const char* body, const char* header) {
  Document* doc = readResponse(url, body, header);
  if (doc == nullptr) hostDelete(body);
  return doc;
}

void keepResponse(Document* doc, const char* response) {
  if (doc->kind == kMessageDocument || !doc->storable) return;
  char kept[kPathField];
  if (takeUniquePath(kept) && hostRename(response, kept) == 0)
    boundedCopy(doc->responsePath, sizeof doc->responsePath, kept);
}

void markBodyCut(Document* doc) {
  if (doc->kind == kMessageDocument) return;
  doc->bodyCut = true;
  doc->storable = false;
}
