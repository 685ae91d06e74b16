// Fuzzes writeLinkLine, writeRefreshLine and resolveLink with a base URL
// and a link from the input (split at the first NUL). The link sits in a
// block of exactly its size, so a read beyond it is caught. Every link
// gives one line and one fragment line: one space-separated scheme, no
// control byte before the "\r\n" that ends it, and the URL resolveLink
// gives is that line with its colon back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/output_buffer.h"
#include "tagsift/link_list.h"

namespace {

bool holdsControl(const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// One line ended by "\r\n" and holding no other control byte.
void checkLine(const OutputBuffer& out, bool baseIsClean) {
  size_t n = out.used;
  if (n < 2 || out.data[n - 2] != '\r' || out.data[n - 1] != '\n') abort();
  if (baseIsClean && holdsControl(out.data, n - 2)) abort();
}

struct Outputs {
  OutputBuffer links;
  OutputBuffer fragments;
};

void openOutputs(Outputs* o) {
  outputOpen(&o->links, -1, 0);
  outputOpen(&o->fragments, -1, 0);
}

void releaseOutputs(Outputs* o) {
  outputRelease(&o->links);
  outputRelease(&o->fragments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  size_t baseLength = nul ? size_t(nul - data) : 0;
  const uint8_t* valueStart = nul ? nul + 1 : data;
  size_t valueLength = size - size_t(valueStart - data);

  char* baseText = static_cast<char*>(malloc(baseLength + 1));
  memcpy(baseText, data, baseLength);
  baseText[baseLength] = '\0';
  char* value = static_cast<char*>(malloc(valueLength ? valueLength : 1));
  memcpy(value, valueStart, valueLength);

  BaseUrl base;
  initBaseUrl(&base);
  if (nul) setBaseUrl(&base, baseText);
  bool baseIsClean = !holdsControl(baseText, baseLength);

  Outputs link;
  openOutputs(&link);
  writeLinkLine(&base, LinkOutputs{&link.links, &link.fragments}, value, valueLength);
  checkLine(link.links, baseIsClean);
  checkLine(link.fragments, true);
  const char* line = link.links.data;
  size_t n = link.links.used;
  if (!memchr(line, ' ', n)) abort();
  // A byte of the link gives at most three ("%1B"); the base adds its parts.
  size_t baseBytes = base.schemeLength + base.authorityLength + base.directoryLength +
                     base.pathLength + base.queryLength;
  if (n > 3 * valueLength + baseBytes + 5) abort();

  char* url = resolveLink(&base, value, valueLength);
  if (!url) abort();
  size_t scheme = size_t(static_cast<const char*>(memchr(line, ' ', n)) - line);
  if (strlen(url) != n - 2 || url[scheme] != ':' || memcmp(url, line, scheme) != 0 ||
      memcmp(url + scheme + 1, line + scheme + 1, n - 3 - scheme) != 0)
    abort();
  free(url);

  // A refresh writes both lines or neither.
  Outputs refresh;
  openOutputs(&refresh);
  bool written =
      writeRefreshLine(&base, LinkOutputs{&refresh.links, &refresh.fragments}, value, valueLength);
  if (written) {
    checkLine(refresh.links, baseIsClean);
    checkLine(refresh.fragments, true);
  } else if (refresh.links.used || refresh.fragments.used) {
    abort();
  }

  releaseOutputs(&refresh);
  releaseOutputs(&link);
  free(value);
  free(baseText);
  return 0;
}
