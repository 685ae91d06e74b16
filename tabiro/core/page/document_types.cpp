// Typing documents: the type tables asked in their order, a textual type
// the table lacks read as text.
#include "tabiro/core/page/document_types.h"

#include <cstring>
#include <strings.h>

#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/memory.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/mime_types_file.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/core/page/text_sniff.h"

namespace {

int16_t kindOf(const MediaType* type) {
  switch (type->id) {
    case kHtmlId: return kHtmlDocument;
    case kTextId: return kTextDocument;
    default: return kOtherDocument;
  }
}

// Types that are text to read though the table has no entry for them:
// every text/* and the data formats written as text.
constexpr const char* kTextualTypes[] = {
    "application/json", "application/xml", "application/javascript",
    "application/x-javascript", "application/ecmascript",
};

// The bare type of a Content-Type value: up to its first ";" or blank.
size_t bareTypeLength(const char* contentType) { return strcspn(contentType, " \t;"); }

bool isTextualType(const char* contentType) {
  size_t n = bareTypeLength(contentType);
  if (n > 5 && strncasecmp(contentType, "text/", 5) == 0) return true;
  for (const char* name : kTextualTypes)
    if (n == strlen(name) && strncasecmp(contentType, name, n) == 0) return true;
  return false;
}

// A type the table has no entry for: text when it is textual, else unknown.
const MediaType* entryOrText(const char* typeName) {
  const MediaType* type = mediaTypeFor(typeName);
  if (type->id == kUnknownId && isTextualType(typeName)) type = mediaTypeFor("text/plain");
  return type;
}

// The Content-Type, else the extension rules, else the type the system's
// mime.types gives the extension (kept in systemType).
const MediaType* chooseMediaType(const char* contentType, const char* url,
                                 char* systemType, size_t size) {
  const MediaType* type = contentType ? entryOrText(contentType) : nullptr;
  if (type == nullptr || type->id == kUnknownId) type = mediaTypeByExtension(url);
  if (type->id != kUnknownId || contentType) return type;
  return systemTypeOfUrl(url, systemType, size) == 0 ? entryOrText(systemType) : type;
}

}  // namespace

void typeNewDocument(Document* doc, const char* contentType, const char* url) {
  doc->mediaType = chooseMediaType(contentType, url, doc->systemType, sizeof doc->systemType);
  doc->kind = kindOf(doc->mediaType);
  doc->saveFormats = saveFormatsOf(doc->kind);
}

// The text after each dot of the last segment in turn, the first dot
// first: "ch01.ja.html" tries "ja.html", then "html"; "a.tar.gz" finds a
// "tar.gz" rule before a "gz" one. The first that a rule types wins.
const MediaType* mediaTypeByExtension(const char* url) {
  UrlParts parts;
  splitUrl(url ? url : "", &parts);
  const MediaType* unknown = mediaTypeList();
  const char* name = parts.fileName;
  const char* end = name + parts.fileNameLength;
  for (const char* p = name; p < end; ++p) {
    if (*p != '.') continue;
    char* extension = hostStrndup(p + 1, size_t(end - p - 1));
    if (extension == nullptr) return unknown;
    const MediaType* type = mediaTypeForExtension(extension);
    hostFree(extension);
    if (type != unknown) return type;
  }
  return unknown;
}

int systemTypeOfUrl(const char* url, char* out, size_t size) {
  UrlParts parts;
  splitUrl(url ? url : "", &parts);
  const char* name = parts.fileName;
  const char* dot = nullptr;
  for (const char* p = name; p < name + parts.fileNameLength; ++p)
    if (*p == '.') dot = p;
  if (!dot || dot + 1 == name + parts.fileNameLength) return -1;
  char* extension = hostStrndup(dot + 1, size_t(name + parts.fileNameLength - dot - 1));
  int rc = extension ? systemTypeForExtension(extension, out, size) : -1;
  hostFree(extension);
  if (rc != 0) out[0] = '\0';
  return rc;
}

void typeLocalText(Document* doc) {
  if (doc == nullptr || doc->kind != kOtherDocument || doc->mediaType != mediaTypeList()) return;
  if (!fileLooksLikeText(doc->bodyPath)) return;
  doc->mediaType = mediaTypeFor("text/plain");
  doc->kind = kTextDocument;
  doc->saveFormats = saveFormatsOf(kTextDocument);
}

bool retypeDocument(Document* doc, const char* contentType) {
  if (doc == nullptr || doc->kind == kMessageDocument || contentType == nullptr) return true;
  char* copy = visibleTextCopy(contentType);
  if (copy == nullptr) return false;
  const MediaType* type = mediaTypeFor(contentType);
  if (type->id == kUnknownId && isTextualType(contentType)) type = mediaTypeFor("text/plain");
  hostFree(doc->contentType);
  doc->contentType = copy;
  doc->mediaType = type;
  doc->kind = kindOf(type);
  doc->saveFormats = saveFormatsOf(doc->kind);
  return true;
}
