// The unpacking of a document compressed by name: the checks that it is
// one, the converter's run, and the document retyped or left as it was.
#include "tabiro/core/page/packed_body.h"

#include <cstring>
#include <strings.h>

#include "common/url_split.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "protocol/moji_options.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/core/page/document_types.h"

namespace {

constexpr char kPackedSuffix[] = ".gz";
constexpr size_t kSuffixLength = sizeof kPackedSuffix - 1;

// Types that say no more than "compressed" or "bytes": the inner name
// tells what the document is.
constexpr const char* kPackedTypes[] = {
    "application/gzip", "application/x-gzip", "application/x-gunzip",
    "application/octet-stream", "binary/octet-stream",
};

bool saysOnlyPacked(const char* contentType) {
  if (contentType == nullptr) return true;
  size_t n = strcspn(contentType, " \t;");
  for (const char* name : kPackedTypes)
    if (n == strlen(name) && strncasecmp(contentType, name, n) == 0) return true;
  return false;
}

bool startsGzipStream(const char* path) {
  int handle = hostOpen(path, kOpenRead);
  if (handle < 0) return false;
  unsigned char magic[2] = {};
  long got = hostRead(handle, magic, sizeof magic);
  hostClose(handle);
  return got == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
}

// The URL with ".gz" taken off its file name, the query and fragment kept;
// null without memory.
char* innerUrl(const char* url) {
  size_t end = strcspn(url, "?#");
  char* inner = hostStrdup(url);
  if (inner) memmove(inner + end - kSuffixLength, inner + end, strlen(inner + end) + 1);
  return inner;
}

// The converter's /Z run: true when it wrote the whole or a part.
bool unpackInto(const char* body, const char* unpacked) {
  const char* name = converterProgram();
  char option[kPathField + 4];
  if (name == nullptr || mojiOptionWord(kMojiUnpack, unpacked, option, sizeof option) < 0) return false;
  char page[kPathField];
  boundedCopy(page, sizeof page, body);
  char* argv[] = {const_cast<char*>(name), option, page, nullptr};
  ChildResult result{};
  if (hostRunChild(name, argv, &result) != 0 || result.termination != kChildNormal) return false;
  return result.status == 0 || result.status == kUnpackedInPart;
}

// The typing a document had, to give back when the unpacking comes to
// nothing.
struct Typing {
  const MediaType* mediaType;
  int16_t kind;
  const char* const* saveFormats;
  char systemType[kSystemTypeField];
};

Typing typingOf(const Document* doc) {
  Typing t{doc->mediaType, doc->kind, doc->saveFormats, {}};
  boundedCopy(t.systemType, sizeof t.systemType, doc->systemType);
  return t;
}

void giveTyping(Document* doc, const Typing& t) {
  doc->mediaType = t.mediaType;
  doc->kind = t.kind;
  doc->saveFormats = t.saveFormats;
  boundedCopy(doc->systemType, sizeof doc->systemType, t.systemType);
}

// The type of what the body holds: the server's when it names more than
// compressed bytes, else the inner name's. False when that is data only
// saved (a type a rule or the system's mime.types knows that is neither a
// page nor a text).
bool typeInner(Document* doc, const char* serverType) {
  char* inner = innerUrl(doc->url);
  if (inner == nullptr) return false;
  doc->systemType[0] = '\0';
  typeNewDocument(doc, saysOnlyPacked(serverType) ? nullptr : serverType, inner);
  hostFree(inner);
  return doc->kind != kOtherDocument || (doc->mediaType == mediaTypeList() && !doc->systemType[0]);
}

}  // namespace

bool namesPackedFile(const char* url) {
  if (url == nullptr) return false;
  UrlParts parts;
  splitUrl(url, &parts);
  size_t n = size_t(parts.fileNameLength > 0 ? parts.fileNameLength : 0);
  return n > kSuffixLength && strncasecmp(parts.fileName + n - kSuffixLength, kPackedSuffix, kSuffixLength) == 0;
}

void unpackNamedBody(Document* doc, const char* serverType) {
  if (doc == nullptr || doc->kind == kMessageDocument || doc->packedPath[0]) return;
  if (!namesPackedFile(doc->url) || mediaTypeByExtension(doc->url) != mediaTypeList()) return;
  if (!startsGzipStream(doc->bodyPath)) return;
  Typing before = typingOf(doc);
  char unpacked[kPathField];
  if (!typeInner(doc, serverType) || !takeUniquePath(unpacked) || !unpackInto(doc->bodyPath, unpacked)) {
    giveTyping(doc, before);
    return;
  }
  boundedCopy(doc->packedPath, sizeof doc->packedPath, doc->bodyPath);
  boundedCopy(doc->bodyPath, sizeof doc->bodyPath, unpacked);
  typeLocalText(doc);  // a name that tells nothing: the bytes inside do
  if (doc->kind == kOtherDocument) {
    boundedCopy(doc->bodyPath, sizeof doc->bodyPath, doc->packedPath);
    doc->packedPath[0] = '\0';
    hostDelete(unpacked);
    giveTyping(doc, before);
    return;
  }
  doc->saveFormats = packedSaveFormatsOf(doc->kind);
}
