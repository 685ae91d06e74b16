// The response reader over any header, read in memory, and the %U form over the
// URL it yields. A document always has a URL and a kind that matches its
// media type; the expanded URL holds no byte a shell reads as syntax; and
// nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/textstream.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/browser.h"
#include "tabiro/core/content.h"
#include "tabiro/core/document.h"

static void check(bool ok) {
  if (!ok) abort();
}

// One browser record for the whole run, with one extension rule.
static void openOnce() {
  static bool open = false;
  if (open) return;
  open = true;
  static Browser browser;
  openBrowser(&browser);
  useBrowser(&browser);
  addExtensionRule("htm text/html");
}

static void checkShellSafe(const char* text) {
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    check(c > 0x20 && c < 0x7F && !strchr("\"'`$&;|<>()\\*?[]{}!^", c));
  }
  check(text[0] != '~' && text[0] != '#');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openOnce();
  TextStream* header = textOpenMemory(data, size);
  check(header != nullptr);
  Document* doc = readResponseFrom("http://h/a.htm", "", header);
  textClose(header);
  check(doc != nullptr && doc->url != nullptr && doc->mediaType != nullptr);
  uint16_t id = doc->mediaType->id;
  int16_t kind = id == kHtmlId ? kHtmlDocument : id == kTextId ? kTextDocument : kOtherDocument;
  check(doc->kind == kind);
  char line[128];
  checkShellSafe(expandCommand(doc, "%U", line, sizeof line));
  releaseDocument(doc);
  return 0;
}
