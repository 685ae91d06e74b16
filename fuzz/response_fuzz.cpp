// The response reader over any header, read in memory, and the %U form over the
// URL it yields. A document always has a URL and a kind that matches its
// media type; the expanded URL is one shell word that reads back as the URL; and
// nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/textstream.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/program/browser.h"
#include "tabiro/core/page/document.h"
#include "tabiro/viewer/command_line.h"
#include "tabiro/viewer/page.h"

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

// What a shell reads from one word of single-quoted runs joined by \'
// (the form %U takes): the text, or false when the word has any other form.
static bool readShellWord(const char* word, std::string* text) {
  const char* p = word;
  while (*p == '\'') {
    const char* end = strchr(p + 1, '\'');
    if (end == nullptr) return false;
    text->append(p + 1, end);
    p = end + 1;
    if (p[0] == '\\' && p[1] == '\'') {
      text->push_back('\'');
      p += 2;
    }
  }
  return *p == '\0' && p != word;
}

// The expanded %U is either nothing (a URL too long to fit whole) or one
// shell word that gives the document's URL back exactly.
static void checkShellWord(const char* expanded, const char* url) {
  if (expanded[0] == '\0') return;
  std::string text;
  check(readShellWord(expanded, &text));
  check(text == url);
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
  Page page{};
  page.url = doc->url;
  checkShellWord(expandCommand(page, "%U", line, sizeof line), doc->url);
  releaseDocument(doc);
  return 0;
}
