// Local names of file: and ngres: URLs.
#include "tabiro/core/fetch/local_names.h"

#include <cstring>

#include "common/url_forms.h"
#include "common/url_split.h"
#include "platform/limits.h"
#include "platform/paths.h"
#include "tabiro/core/page/fixed_pages.h"

namespace {

// Does no bounds check: out must have room for length + 1 bytes, so callers test the length first.
void copyPart(char* out, const char* from, size_t length) {
  memcpy(out, from, length);
  out[length] = '\0';
}

}  // namespace

int localFileName(const char* url, char* out) {
  UrlParts parts;
  splitUrl(url, &parts);
  // The query and the fragment name no part of the file.
  size_t length = strcspn(parts.path, "?#");
  if (parts.path[0] != '/') return kMessageFileNotFound;
  // Unescaping never lengthens text, so testing the raw length here is enough to keep the decoded
  // name within its buffer.
  if (length >= size_t(kHostPathField)) return kMessageNameTooLong;
  char decoded[kHostPathField];
  // Decoding comes after the cut at "?" or "#", so an escaped "%3F" stays in the name as a
  // question mark.
  length = percentDecode(parts.path, length, decoded);
  // An escaped NUL would end the name early: no such file.
  if (memchr(decoded, '\0', length)) return kMessageFileNotFound;
  if (localPathFromUrlPath(decoded, length, out, kHostPathField, kHostFlavour) != 0)
    return kMessageNameTooLong;
  return 0;
}

int savedResponsePaths(const char* url, char* body, char* header) {
  UrlParts parts;
  splitUrl(url, &parts);
  const char* end = parts.path + parts.pathLength;
  // The first "?" divides the two names; in "BODY?a?b" the header is "a?b". Unlike localFileName,
  // escapes are left undecoded.
  const char* mark = static_cast<const char*>(memchr(parts.path, '?', parts.pathLength));
  if (mark == nullptr) return kMessageFileNotFound;
  const char* start = localPartOfUrlPath(parts.path, kHostFlavour);
  // Without this clamp, a start past the mark would make bodyLength wrap to a huge size_t.
  if (start > mark) start = mark;
  size_t bodyLength = mark - start, headerLength = end - (mark + 1);
  if (bodyLength > kPathMax || headerLength > kPathMax) return kMessageNameTooLong;
  copyPart(body, start, bodyLength);
  copyPart(header, mark + 1, headerLength);
  return 0;
}
