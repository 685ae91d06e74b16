// The URL forms on any bytes: the readable form fits its buffer, is ended,
// holds no control byte and at most three bytes for each of the URL's (a
// control byte shows as %XX); decoding never grows; a text is the same
// as itself decoded; the scheme lies inside the text; the fragment split
// gives back the text before the "#".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/url_forms.h"
#include "platform/memory.h"

static void check(bool ok) {
  if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = strnlen(reinterpret_cast<const char*>(data), size);
  char* url = static_cast<char*>(malloc(n + 1));  // exact size: ASan sees over-reads
  memcpy(url, data, n);
  url[n] = '\0';
  for (size_t room : {size_t(1), size_t(8), n + 1}) {
    char* shown = static_cast<char*>(malloc(room));
    readableUrl(url, shown, room);
    size_t length = strnlen(shown, room);
    check(length < room && length <= 3 * n);
    for (size_t i = 0; i < length; ++i) check(uint8_t(shown[i]) >= 0x20 && shown[i] != 0x7F);
    free(shown);
  }
  char* decoded = static_cast<char*>(malloc(n + 1));
  check(percentDecode(url, n, decoded) <= n);
  free(decoded);
  check(sameDecoded(url, n, url, n));
  size_t scheme = urlSchemeLength(url);
  check(scheme <= n && (scheme == 0 || url[scheme] == ':'));
  char* before = urlWithoutFragment(url);
  const char* hash = urlFragment(url);
  check(before && strlen(before) == (hash ? size_t(hash - url) : n));
  hostFree(before);
  free(url);
  return 0;
}
