// Fuzzes writeLinkLine with a base URL and a link from the input (split at
// the first NUL). The link sits in a block of exactly its size, so a read
// beyond it is caught. Every link gives one line: one space-separated
// scheme, no line break inside, "\r\n" at its end.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tagsift/link_list.h"
#include "tagsift/output_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  size_t baseLength = nul ? size_t(nul - data) : 0;
  const uint8_t* valueStart = nul ? nul + 1 : data;
  size_t valueLength = size - size_t(valueStart - data);

  char* baseText = static_cast<char*>(malloc(baseLength + 1));
  memcpy(baseText, data, baseLength);
  baseText[baseLength] = '\0';
  // The scanner has turned CR and LF into '_' before a link is written.
  char* value = static_cast<char*>(malloc(valueLength ? valueLength : 1));
  for (size_t i = 0; i < valueLength; ++i) {
    char c = char(valueStart[i]);
    value[i] = (c == '\r' || c == '\n') ? '_' : c;
  }

  BaseUrl base;
  initBaseUrl(&base);
  if (nul) setBaseUrl(&base, baseText);
  OutputBuffer out;
  outputOpen(&out, -1, 0);
  writeLinkLine(&base, &out, value, valueLength);

  const char* line = out.data;
  size_t n = out.used;
  if (n < 3 || line[n - 2] != '\r' || line[n - 1] != '\n') abort();
  if (!memchr(line, ' ', n)) abort();
  if (n > valueLength + base.schemeLength + base.authorityLength + base.directoryLength + 5)
    abort();
  // The base parts lie inside its text; without a break there, none in the line.
  if (!strpbrk(base.text, "\r\n") && memchr(line, '\n', n - 1)) abort();

  outputRelease(&out);
  free(value);
  free(baseText);
  return 0;
}
