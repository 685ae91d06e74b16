// Documents: reading a response into one, and the operations every kind
// answers (release, work files, title), one switch per operation.
#include "tabiro/core/page/document.h"

#include <cstdlib>
#include <cstring>

#include "common/disposition.h"
#include "common/field_list.h"
#include "common/strings.h"
#include "common/visible_text.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/text_table.h"
#include "platform/textstream.h"
#include "protocol/netgrab_order.h"
#include "tabiro/core/page/document_types.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/packed_body.h"
#include "tabiro/core/page/page_title.h"
#include "tabiro/texts.h"

namespace {

// The status line is dropped; every other line goes in whole, trimmed.
void readHeaderLines(TextStream* in, FieldReader* reader) {
  size_t length = 0;
  char* status = textReadLine(in, &length);
  if (status == nullptr) return;
  free(status);
  while (char* line = textReadLine(in, &length)) {
    addFieldLine(reader, trimRight(line));
    free(line);
  }
}

// Null when the list block cannot be had. The header comes from the open
// stream, else from the file at headerPath, opened after the list block.
FieldList* readHeader(TextStream* stream, const char* headerPath) {
  FieldList* list = nullptr;
  FieldReader reader;
  if (openFieldList(&reader, &list) != 0) return nullptr;
  TextStream* in = stream ? stream : headerPath ? textOpen(headerPath, "r") : nullptr;
  if (in != nullptr) readHeaderLines(in, &reader);
  if (in != nullptr && in != stream) textClose(in);
  addFieldLine(&reader, "");
  closeFieldReader(&reader);
  return list;
}

Document* makeDocument(const char* url, const char* contentType,
                       const char* bodyPath) {
  auto* doc = static_cast<Document*>(hostAlloc(sizeof(Document)));
  if (doc == nullptr) return nullptr;
  memset(doc, 0, sizeof *doc);
  typeNewDocument(doc, contentType, url);
  doc->storable = true;
  // A redirect's X-Real-URI enters here: its control bytes are escaped.
  doc->url = visibleTextCopy(url);
  doc->contentType = contentType ? visibleTextCopy(contentType) : nullptr;  // shown in PageInfo
  boundedCopy(doc->bodyPath, sizeof doc->bodyPath, bodyPath ? bodyPath : "");
  if (doc->url == nullptr || (contentType && doc->contentType == nullptr)) {
    releaseDocument(doc);
    return nullptr;
  }
  return doc;
}

// The file name a Content-Disposition offers, in the Shift_JIS the
// browser shows; null when there is none or no memory.
char* offeredName(const char* disposition) {
  char name[kHostNameMax + 1];
  bool utf8 = false;
  if (!disposition || dispositionFileName(disposition, name, sizeof name, &utf8) != 0)
    return nullptr;
  if (!utf8) return hostStrdup(name);
  char sjis[sizeof name];
  utf8ToCp932(name, sjis, sizeof sjis);
  return hostStrdup(sjis);
}

// The document of a header's fields (freed here); null without a list.
Document* responseDocument(const char* url, const char* bodyPath, FieldList* list) {
  if (list == nullptr) return nullptr;
  if (const char* realUrl = findField(&list, "x-real-uri")) url = realUrl;
  Document* doc = nullptr;
  if (url != nullptr) doc = makeDocument(url, findField(&list, "content-type"), bodyPath);
  if (doc) doc->saveName = offeredName(findField(&list, "content-disposition"));
  const char* method = findField(&list, "x-real-method");  // kNetgrabRealMethod
  if (doc && method) doc->redirectedToGet = strcasecmp(method, kNetgrabGet) == 0;
  // A body the transfer decoded came with its encoding named; only one
  // sent as it lies on the server is unpacked here.
  if (doc && !findField(&list, "content-encoding")) unpackNamedBody(doc, findField(&list, "content-type"));
  freeFieldList(&list);
  return doc;
}

}  // namespace

Document* readResponse(const char* url, const char* bodyPath,
                       const char* headerPath) {
  if (url == nullptr && headerPath == nullptr) return nullptr;
  return responseDocument(url, bodyPath, readHeader(nullptr, headerPath));
}

Document* readResponseFrom(const char* url, const char* bodyPath, TextStream* header) {
  return responseDocument(url, bodyPath, readHeader(header, nullptr));
}

int documentWorkFiles(const Document* doc, const char* paths[kDocumentFilesMax]) {
  if (doc == nullptr || doc->kind == kMessageDocument) return 0;
  const char* owned[] = {doc->bodyPath, doc->textRenderingPath, doc->linkListPath,
                         doc->fragmentListPath, doc->anchorsPath, doc->attributesPath, doc->formsPath,
                         doc->markedPagePath, doc->responsePath, doc->packedPath};
  static_assert(sizeof owned / sizeof owned[0] <= kDocumentFilesMax, "room for every file");
  int n = 0;
  for (const char* path : owned)
    if (path[0] != '\0') paths[n++] = path;
  return n;
}

void releaseDocument(Document* doc) {
  if (doc != nullptr && doc->kind == kMessageDocument && doc->ownedMessage) {
    hostFree(doc->ownedMessage);
    hostFree(doc);
    return;
  }
  if (doc == nullptr || doc->kind == kMessageDocument) return;
  const char* paths[kDocumentFilesMax];
  for (int i = 0, n = documentWorkFiles(doc, paths); i < n; ++i)
    if (paths[i] != borrowedFile(doc)) hostDelete(paths[i]);
  releaseFormSet(doc->forms);
  hostFree(doc->contentType);
  hostFree(doc->preparationFailure);
  hostFree(doc->saveName);
  hostFree(doc->url);
  hostFree(doc);
}

const char* documentTitle(Document* doc) {
  switch (doc->kind) {
    case kHtmlDocument: return pageTitle(doc);
    case kMessageDocument: return tabiroText(kMessageTitleText);
    default: return doc->url;
  }
}
