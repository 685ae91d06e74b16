// The source document: a copy of the body under a response of its own, so
// that the text handler reads it in the charset the page had.
#include "tabiro/core/page/view_source.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/base/file_names.h"

const char kViewSourcePrefix[] = "view-source:";

namespace {

constexpr size_t kPrefixLength = sizeof kViewSourcePrefix - 1;
// Room for a charset's name.
constexpr size_t kCharsetField = 64;

// The response the copy is read with: the type and the page's charset.
bool writeSourceHeader(const Document* page, const char* path) {
  TextStream* out = textOpen(path, "w");
  if (!out) return false;
  // The set the server named, else the one the converter read the page in.
  char charset[kCharsetField];
  const char* set = contentCharset(page->contentType, charset, sizeof charset) ? charset : page->pageCharset;
  textPrintf(out, "HTTP/1.0 200 OK\n");
  if (set && *set && !strpbrk(set, "\r\n"))
    textPrintf(out, "Content-Type: text/plain; charset=%s\n", set);
  else
    textPrintf(out, "Content-Type: text/plain\n");
  return textClose(out) == 0;
}

}  // namespace

bool isViewSourceUrl(const char* url) { return url && strncasecmp(url, kViewSourcePrefix, kPrefixLength) == 0; }

const char* viewSourceTarget(const char* url) { return isViewSourceUrl(url) ? url + kPrefixLength : nullptr; }

char* viewSourceUrlOf(const char* url) {
  size_t size = kPrefixLength + strlen(url) + 1;
  char* out = static_cast<char*>(hostAlloc(size));
  if (out) snprintf(out, size, "%s%s", kViewSourcePrefix, url);
  return out;
}

Document* sourceDocument(const Document* page, const char* url) {
  // Data of another kind is no text to read.
  if (!page || (page->kind != kHtmlDocument && page->kind != kTextDocument)) return nullptr;
  const char* bytes = contentFile(page);
  if (!bytes || !bytes[0] || !url) return nullptr;
  const char* unique = uniqueWorkPath();
  if (!unique) return nullptr;
  char body[kPathField], header[kPathField];
  boundedCopy(body, sizeof body, unique);
  boundedCopy(header, sizeof header, workPath(kResponseName));
  if (copyFile(bytes, body) != kCopyDone) {
    hostDelete(body);
    return nullptr;
  }
  Document* doc = writeSourceHeader(page, header) ? readResponse(url, body, header) : nullptr;
  hostDelete(header);
  if (!doc) {
    hostDelete(body);
    return nullptr;
  }
  doc->storable = false;  // made here, never a response to keep
  return doc;
}
