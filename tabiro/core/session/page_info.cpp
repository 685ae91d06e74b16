// The page information page. URLs are shown as the reader reads them
// (fitUrlToColumns: readable, a user-info part as a mark) and may run over
// several rows: this page is for reading them whole.
#include "tabiro/core/session/page_info.h"

#include <cstdio>
#include <cstring>

#include "common/dos_file.h"
#include "common/url_display.h"
#include "platform/bounded.h"
#include "platform/limits.h"
#include "tabiro/config/media_types.h"
#include "tabiro/core/page/content_type.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/texts.h"

namespace {

// The page's URL, the redirect target and a URL standing in for the title can each take nearly
// kUrlLineSize; the fourth share is for the labels and the short lines.
constexpr size_t kPageInfoField = 4 * kUrlLineSize;
constexpr size_t kCharsetField = 64;

void addLine(char* out, size_t size, TabiroText label, const char* value) {
  boundedAppend(out, size, tabiroText(label));
  boundedAppend(out, size, value && *value ? value : tabiroText(kPageInfoUnknownText));
  boundedAppend(out, size, "\r\n");
}

// The buffer is shared by all calls, so addLine must copy it into out before the next URL is
// fitted. A null URL leaves the previous text in it, which is why null is passed on instead and
// shows as unknown.
void addUrlLine(char* out, size_t size, TabiroText label, const char* url) {
  static char shown[kUrlLineSize];
  if (url) fitUrlToColumns(url, kUrlLineSize - 1, tabiroText(kEllipsisText), shown, sizeof shown);
  addLine(out, size, label, url ? shown : nullptr);
}

// -1 stands for no content file or one that does not open; pageInfoText then drops the size line,
// while an empty file still shows 0.
long long contentSize(const Document* doc) {
  const char* path = contentFile(doc);
  if (!path || !*path) return -1;
  int handle = dosOpen(path, 0);
  if (handle < 0) return -1;
  long long size = dosFileLength(handle);
  dosClose(handle);
  return size;
}

// The received type is given whole, with any parameters; the name from the media type table is
// only the fallback.
const char* typeOf(const Document* doc) {
  if (doc->contentType && *doc->contentType) return doc->contentType;
  return doc->mediaType ? mediaTypeName(doc->mediaType) : nullptr;
}

}  // namespace

// The result points into out or into the document, so both must outlive its use.
const char* pageCharsetOf(const Document* doc, char* out, size_t size) {
  if (contentCharset(doc->contentType, out, size)) return out;
  return doc->pageCharset[0] ? doc->pageCharset : nullptr;
}

void pageInfoText(const PageFacts& f, char* out, size_t size) {
  out[0] = '\0';
  boundedAppend(out, size, tabiroText(kPageInfoHeadText));
  addUrlLine(out, size, kPageInfoUrlText, f.url);
  if (f.realUrl) addUrlLine(out, size, kPageInfoRealUrlText, f.realUrl);
  addLine(out, size, kPageInfoTitleText, f.title);
  addLine(out, size, kPageInfoTypeText, f.type);
  addLine(out, size, kPageInfoCharsetText, f.charset);
  char line[96];
  if (f.size >= 0) {
    snprintf(line, sizeof line, tabiroText(kPageInfoSizeText), f.size);
    boundedAppend(out, size, line);
    boundedAppend(out, size, "\r\n");
  }
  snprintf(line, sizeof line, tabiroText(kPageInfoScreenText), f.screen, f.screens);
  boundedAppend(out, size, line);
  boundedAppend(out, size, "\r\n");
  boundedAppend(out, size, tabiroText(kPageInfoFootText));
}

int screenNumber(const Screen* screen, int* k, int* n) {
  const ScreenTable& t = screenTable();
  // Counting goes on past the match to get the total: with slots 0, 2 and 5 open, the screen in
  // slot 2 gets place 2 of 3. On failure *k and *n are left untouched.
  int place = 0, count = 0;
  for (const Screen* s : t.slots) {
    if (!s) continue;
    ++count;
    if (s == screen) place = count;
  }
  if (!screen || place == 0) return -1;
  *k = place;
  *n = count;
  return 0;
}

// A fragment is never fetched: a URL that differs only there was no redirect.
static bool sameWithoutFragment(const char* a, const char* b) {
  // "p.htm#a" and "p.htm" both measure 5 and match; comparing lengths first keeps "p" from
  // matching "p.htm".
  size_t lengthA = strcspn(a, "#"), lengthB = strcspn(b, "#");
  return lengthA == lengthB && strncmp(a, b, lengthA) == 0;
}

void showPageInfo(Screen* screen) {
  Document* doc = screen ? screen->document : nullptr;
  if (!doc) return;
  PageFacts f = {};
  f.url = screen->item ? screen->item->url : doc->url;
  // Without a history item both URLs are the document's own, so no second line appears.
  f.realUrl = doc->url && f.url && !sameWithoutFragment(doc->url, f.url) ? doc->url : nullptr;
  // Other documents have no title of their own: theirs is the URL. A page
  // without a title has its URL for one, shown as every URL is.
  f.title = doc->kind == kHtmlDocument ? documentTitle(doc) : nullptr;
  static char urlTitle[kUrlLineSize];
  // Pointers are compared, not text: documentTitle hands back doc->url itself when the page has no
  // title.
  if (f.title && f.title == doc->url) {
    fitUrlToColumns(doc->url, kUrlLineSize - 1, tabiroText(kEllipsisText), urlTitle, sizeof urlTitle);
    f.title = urlTitle;
  }
  f.type = typeOf(doc);
  char charset[kCharsetField];
  f.charset = pageCharsetOf(doc, charset, sizeof charset);
  f.size = contentSize(doc);
  if (screenNumber(screen, &f.screen, &f.screens) != 0) f.screen = f.screens = 0;
  static char text[kPageInfoField];
  pageInfoText(f, text, sizeof text);
  showSheet(text);
}
