// Writing the list pages. A URL is shown as every shown URL is
// (fitUrlToColumns: readable, a user-info part as a mark, so no password
// stands in a list) but whole, as page information shows it: these pages
// are for reading. A link's href keeps the URL as it is followed, the
// user-info with it: the page is the browser's own, never written where
// the user keeps files. Every text is escaped for HTML. A link's text is
// read from the page's rendering: what follows its mark "#N>" up to the
// next mark or the row's end.
#include "tabiro/core/session/list_pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/url_display.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "platform/textstream.h"
#include "platform/work_names.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/base/file_names.h"
#include "tabiro/core/session/history.h"
#include "tabiro/core/base/own_urls.h"
#include "tabiro/core/page/document.h"
#include "tabiro/texts.h"

namespace {

// A link's text is cut to what a row of the list holds beside its mark.
constexpr size_t kLinkTextMax = 60;

void putEscaped(TextStream* out, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '&': textPuts("&amp;", out); break;
      case '<': textPuts("&lt;", out); break;
      case '>': textPuts("&gt;", out); break;
      case '"': textPuts("&quot;", out); break;
      default: textWrite(out, text + i, 1);
    }
  }
}

void putText(TextStream* out, const char* text) { putEscaped(out, text, strlen(text)); }

// A URL as the reader reads it, whole, escaped. Made readable, each of its
// bytes takes at most three bytes and three columns (a control byte as
// %XX), beside one mark.
void putShownUrl(TextStream* out, const char* url) {
  const char* mark = tabiroText(kEllipsisText);
  size_t size = 3 * strlen(url) + strlen(mark) + 2;
  char* shown = static_cast<char*>(hostAlloc(size));
  if (shown && fitUrlToColumns(url, int(size - 1), mark, shown, size)) putText(out, shown);
  hostFree(shown);
}

void putHead(TextStream* out, TabiroText title, const char* head) {
  const char* charset = hostTextCode() == TextCode::kUtf8 ? "UTF-8" : "Shift_JIS";
  textPrintf(out, "<html><head><meta charset=\"%s\"><title>", charset);
  putText(out, tabiroText(title));
  textPuts("</title></head><body>\n<p>", out);
  putText(out, head);
  textPuts("</p>\n<ul>\n", out);
}

int finish(TextStream* out) {
  textPuts("</ul></body></html>\n", out);
  return textClose(out);
}

// --- the link list's texts ---

// A link's text from its row: after its mark, to the next mark, blanks
// trimmed, cut between characters. A host string, or null.
char* textAfterMark(const char* from, const char* end) {
  const char* stop = from;
  for (long n; stop < end && !linkMarkAt(stop, end, &n); ++stop) {
  }
  while (from < stop && (*from == ' ' || *from == '\t')) ++from;
  while (stop > from && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) --stop;
  char* text = hostStrndup(from, size_t(stop - from));
  if (text) text[textCutLength(hostTextCode(), text, kLinkTextMax)] = '\0';
  return text;
}

// texts[n] for each link from 0 to count - 1 whose mark stands in the
// rendering (marks come in the page's order; one out of order is text).
void readLinkTexts(const char* rendering, char** texts, long count) {
  TextStream* in = rendering && rendering[0] ? textOpenOwnFile(rendering) : nullptr;
  if (!in) return;
  long next = 0;
  size_t length = 0;
  for (char* line; next < count && (line = textReadLine(in, &length)) != nullptr; free(line)) {
    const char* end = line + length;
    for (const char* p = line; p < end && next < count;) {
      long n = 0;
      size_t mark = linkMarkAt(p, end, &n);
      if (mark == 0 || n < next || n >= count) {
        ++p;
        continue;
      }
      p += mark;
      texts[n] = textAfterMark(p, end);
      next = n + 1;
    }
  }
  textClose(in);
}

// The lines of a list file (the link list): one per link.
long countLines(const char* path) {
  TextStream* in = path && path[0] ? textOpenOwnFile(path) : nullptr;
  if (!in) return 0;
  long n = 0;
  size_t length;
  for (char* line; (line = textReadLine(in, &length)) != nullptr; free(line)) ++n;
  textClose(in);
  return n;
}

// The link list's line "scheme rest" as the URL it stands for.
void putLinkHref(TextStream* out, char* line, size_t length, const char* fragment) {
  while (length > 0 && strchr("\t\r\n ", line[length - 1])) line[--length] = '\0';
  if (char* space = strchr(line, ' ')) *space = ':';
  putEscaped(out, line, length);
  if (fragment && fragment[0]) {
    textPuts("#", out);
    putText(out, fragment);
  }
}

void putLinkEntry(TextStream* out, char* line, size_t length, const char* fragment, const char* text) {
  textPuts("<li><a href=\"", out);
  putLinkHref(out, line, length, fragment);
  textPuts("\">", out);
  putText(out, text && text[0] ? text : tabiroText(kLinkWithoutTextText));
  textPuts("</a><br>", out);
  // The URL as it is followed, the fragment with it.
  size_t size = length + (fragment ? strlen(fragment) + 1 : 0) + 1;
  char* url = static_cast<char*>(hostAlloc(size));
  if (url) {
    snprintf(url, size, fragment && fragment[0] ? "%s#%s" : "%s", line, fragment ? fragment : "");
    putShownUrl(out, url);
  }
  hostFree(url);
  textPuts("\n", out);
}

}  // namespace

size_t linkMarkAt(const char* p, const char* end, long* number) {
  if (p >= end || *p != '#') return 0;
  const char* q = p + 1;
  long n = 0;
  int digits = 0;
  for (; q < end && *q >= '0' && *q <= '9' && digits < kLinkNumberDigits; ++q, ++digits) n = n * 10 + (*q - '0');
  if (digits == 0 || q >= end || *q != '>') return 0;
  *number = n;
  return size_t(q + 1 - p);
}

int writeHistoryListPage(const HistoryRing* ring, const char* path) {
  TextStream* out = textOpen(path, "w");
  if (!out) return -1;
  putHead(out, kHistoryListTitleText, tabiroText(kHistoryListHeadText));
  int current = historyCurrentIndex(ring);
  char href[64];
  for (int i = historyCount(ring) - 1; i >= 0; --i) {
    ownNumberedUrl(OwnUrlKind::kHistoryEntry, i, href, sizeof href);
    textPrintf(out, "<li><a href=\"%s\">", href);
    putShownUrl(out, historyEntry(ring, i));
    textPuts("</a>", out);
    if (i == current) {
      textPuts(" ", out);
      putText(out, tabiroText(kCurrentEntryText));
    }
    textPuts("\n", out);
  }
  return finish(out);
}

int writeLinkListPage(const Document* page, const char* path, long* count) {
  *count = countLines(page->linkListPath);
  char** texts = *count > 0 ? static_cast<char**>(hostAlloc(size_t(*count) * sizeof(char*))) : nullptr;
  if (texts) memset(texts, 0, size_t(*count) * sizeof(char*));
  if (texts) readLinkTexts(page->textRenderingPath, texts, *count);
  TextStream* out = textOpen(path, "w");
  TextStream* links = page->linkListPath[0] ? textOpenOwnFile(page->linkListPath) : nullptr;
  TextStream* fragments = page->fragmentListPath[0] ? textOpenOwnFile(page->fragmentListPath) : nullptr;
  int result = -1;
  if (out) {
    char head[160];
    snprintf(head, sizeof head, tabiroText(kLinkListHeadText), *count);
    putHead(out, kLinkListTitleText, head);
    size_t length = 0, fragmentLength = 0;
    char* line;
    for (long n = 0; links && n < *count && (line = textReadLine(links, &length)) != nullptr; ++n) {
      char* fragment = fragments ? textReadLine(fragments, &fragmentLength) : nullptr;
      if (fragment) fragment[strcspn(fragment, "\r\n")] = '\0';
      putLinkEntry(out, line, length, fragment, texts ? texts[n] : nullptr);
      free(fragment);
      free(line);
    }
    result = finish(out);
  }
  if (links) textClose(links);
  if (fragments) textClose(fragments);
  for (long n = 0; texts && n < *count; ++n) hostFree(texts[n]);
  hostFree(texts);
  return result;
}

int writeScreenListPage(const ScreenLine* lines, int count, const char* path) {
  TextStream* out = textOpen(path, "w");
  if (!out) return -1;
  putHead(out, kScreenListTitleText, tabiroText(kScreenListHeadText));
  char href[64], label[64];
  for (int i = 0; i < count; ++i) {
    const ScreenLine& s = lines[i];
    ownNumberedUrl(OwnUrlKind::kScreen, s.slot, href, sizeof href);
    snprintf(label, sizeof label, tabiroText(kScreenLabelText), i + 1);
    textPuts("<li>", out);
    putText(out, label);
    textPrintf(out, "<a href=\"%s\">", href);
    if (s.title && s.title[0])
      putText(out, s.title);
    else
      putShownUrl(out, s.url ? s.url : "");
    textPuts("</a>", out);
    if (s.current) {
      textPuts(" ", out);
      putText(out, tabiroText(kCurrentScreenText));
    }
    textPuts("<br>", out);
    putShownUrl(out, s.url ? s.url : "");
    textPuts("\n", out);
  }
  return finish(out);
}

Document* listPageDocument(const char* url, const char* body) {
  char header[kPathField];
  boundedCopy(header, sizeof header, workPath(kResponseName));
  TextStream* out = textOpen(header, "w");
  Document* doc = nullptr;
  if (out) {
    textPrintf(out, "HTTP/1.0 200 OK\n");
    textPrintf(out, "Content-Type: text/html\n");
    if (textClose(out) == 0) doc = readResponse(url, body, header);
  }
  hostDelete(header);
  if (!doc) {
    hostDelete(body);
    return nullptr;
  }
  doc->storable = false;  // the browser's own page: never for the cache
  return doc;
}
