// Local names of file: and ngres: URLs.
#include "tabiro/core/local_names.h"

#include <cstring>

#include "common/url_split.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "tabiro/core/fixed_pages.h"

namespace {

constexpr size_t kPathMax = 79;
// Each output buffer passed in must hold this many bytes: 79 of name and the terminator.
constexpr size_t kPathFieldBytes = kPathMax + 1;

// A writable copy, since splitUrl takes a non-const pointer; null without memory, and the caller
// frees it.
char* copyUrl(const char* url) {
  size_t length = strlen(url);
  auto* copy = static_cast<char*>(hostAlloc(length + 1));
  if (copy != nullptr) memcpy(copy, url, length + 1);
  return copy;
}

int fileNameOf(char* url, char* out) {
  UrlParts parts;
  splitUrl(url, &parts);
  if (static_cast<size_t>(parts.pathLength) > kPathMax) return kMessageNameTooLong;
  // The whole text from the path on names the file, query and all.
  if (parts.path[0] != '/') return kMessageFileNotFound;
  if (localPathFromUrlPath(parts.path, strlen(parts.path), out, kPathFieldBytes,
                           kHostFlavour) != 0)
    return kMessageNameTooLong;
  return 0;
}

void copyPart(char* out, const char* from, size_t length) {
  memcpy(out, from, length);
  out[length] = '\0';
}

int savedPathsOf(char* url, char* body, char* header) {
  UrlParts parts;
  splitUrl(url, &parts);
  char* end = parts.path + parts.pathLength;
  // The first '?' parts the two names; a later one stays in the header's.
  char* mark = static_cast<char*>(memchr(parts.path, '?', parts.pathLength));
  if (mark == nullptr) return kMessageFileNotFound;
  const char* start = localPartOfUrlPath(parts.path, kHostFlavour);
  // Where the local part starts past the mark, the body becomes empty; otherwise the negative
  // difference would wrap to a huge size_t and be refused as too long.
  if (start > mark) start = mark;
  // For x?hd, with pathLength 4 and the mark at index 1, the header gets 4 - 2 = 2 bytes.
  size_t bodyLength = mark - start, headerLength = end - (mark + 1);
  // Both lengths are checked before either copy, so a refusal leaves both outputs untouched.
  if (bodyLength > kPathMax || headerLength > kPathMax) return kMessageNameTooLong;
  copyPart(body, start, bodyLength);
  copyPart(header, mark + 1, headerLength);
  return 0;
}

}  // namespace

int localFileName(const char* url, char* out) {
  char* copy = copyUrl(url);
  if (copy == nullptr) return kMessageNoMemory;
  int result = fileNameOf(copy, out);
  hostFree(copy);
  return result;
}

int savedResponsePaths(const char* url, char* body, char* header) {
  char* copy = copyUrl(url);
  if (copy == nullptr) return kMessageNoMemory;
  int result = savedPathsOf(copy, body, header);
  hostFree(copy);
  return result;
}
