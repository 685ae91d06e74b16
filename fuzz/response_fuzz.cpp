// The response file reader over any header file, and the %U form over the
// URL it yields. A document always has a URL and a kind that matches its
// media type; the expanded URL holds no byte a shell reads as syntax; and
// nothing leaks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tabiro/config/media_types.h"
#include "tabiro/core/browser.h"
#include "tabiro/core/content.h"
#include "tabiro/core/document.h"

static void check(bool ok) {
  if (!ok) abort();
}

static const char* headerFile() {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/response_fuzz-XXXXXX";
    int fd = mkstemp(name);
    check(fd >= 0);
    close(fd);
    path = name;
    atexit([] { unlink(path.c_str()); });
    // One browser record for the whole run, with one extension rule.
    static Browser browser;
    openBrowser(&browser);
    useBrowser(&browser);
    addExtensionRule("htm text/html");
  }
  return path.c_str();
}

static void checkShellSafe(const char* text) {
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    check(c > 0x20 && c < 0x7F && !strchr("\"'`$&;|<>()\\*?[]{}!^", c));
  }
  check(text[0] != '~' && text[0] != '#');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = fopen(headerFile(), "wb");
  check(out != nullptr);
  fwrite(data, 1, size, out);
  fclose(out);
  Document* doc = readResponse("http://h/a.htm", "", headerFile());
  check(doc != nullptr && doc->url != nullptr && doc->mediaType != nullptr);
  uint16_t id = doc->mediaType->id;
  int16_t kind = id == kHtmlId ? kHtmlDocument : id == kTextId ? kTextDocument : kOtherDocument;
  check(doc->kind == kind);
  char line[128];
  checkShellSafe(expandCommand(doc, "%U", line, sizeof line));
  releaseDocument(doc);
  return 0;
}
