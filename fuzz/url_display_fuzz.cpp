// URLs cut to a width on any bytes and any width: the shown text is ended,
// fits both its buffer and the columns, and holds no control byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/url_display.h"

static void check(bool ok) {
  if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int columns = data[0];  // 0 to 255: narrower and wider than any row
  size_t n = strnlen(reinterpret_cast<const char*>(data + 1), size - 1);
  char* url = static_cast<char*>(malloc(n + 1));  // exact size: ASan sees over-reads
  memcpy(url, data + 1, n);
  url[n] = '\0';
  for (size_t room : {size_t(1), size_t(9), size_t(300)}) {
    char* shown = static_cast<char*>(malloc(room));
    bool made = fitUrlToColumns(url, columns, "\x81\x63", shown, room);
    size_t length = strnlen(shown, room);
    check(made && length < room && length <= size_t(columns));
    for (size_t i = 0; i < length; ++i) check(uint8_t(shown[i]) >= 0x20 && shown[i] != 0x7F);
    free(shown);
  }
  free(url);
  return 0;
}
