// Bookmarks: the one line each bookmark adds to the user's bookmark page.
#include "tabiro/core/session/bookmarks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/url_display.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/text_code.h"
#include "tabiro/core/base/bookmark_file.h"
#include "tabiro/core/page/document.h"
#include "tabiro/texts.h"

namespace {

const char kLineStart[] = "<A HREF=\"";
const char kLineMiddle[] = "\">";
const char kLineEnd[] = "</A><BR>\r\n";  // text mode: the line ends in CR LF
constexpr size_t kLongestEntity = sizeof "&quot;" - 1;

// The entity for c, or null when c stands as it is. The four are below
// 40h, so none is the trail byte of a Shift_JIS character.
const char* entityFor(char c, bool inTitle) {
  switch (c) {
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '<': return inTitle ? "&lt;" : nullptr;
    case '>': return inTitle ? "&gt;" : nullptr;
    default: return nullptr;
  }
}

// A title in UTF-8 goes into the page (a Shift_JIS page, as it ships) as
// CP932 where CP932 has the character, else as its character reference,
// so nothing of it is lost. At most ten bytes for a character of two or
// more, within the room kLongestEntity gives each byte.
char* appendTitleCharacter(char* out, const char* text, size_t* taken) {
  uint32_t cp;
  *taken = textDecodeChar(TextCode::kUtf8, reinterpret_cast<const uint8_t*>(text), strlen(text), &cp);
  uint8_t sjis[kTextCharMax];
  size_t n = cp == kTextNoChar ? 0 : textEncodeChar(TextCode::kShiftJis, cp, sjis);
  if (cp == kTextNoChar) return out;  // a byte no character is: left out
  if (n) {
    memcpy(out, sjis, n);
    return out + n;
  }
  return out + sprintf(out, "&#%u;", unsigned(cp));
}

char* appendEscaped(char* out, const char* text, bool inTitle) {
  for (; *text; ++text) {
    if (inTitle && hostTextCode() == TextCode::kUtf8 && uint8_t(*text) >= 0x80) {
      size_t taken = 1;
      out = appendTitleCharacter(out, text, &taken);
      text += taken - 1;
      continue;
    }
    const char* entity = entityFor(*text, inTitle);
    if (!entity) {
      *out++ = *text;
      continue;
    }
    size_t n = strlen(entity);
    memcpy(out, entity, n);
    out += n;
  }
  return out;
}

char* appendText(char* out, const char* text) {
  size_t n = strlen(text);
  memcpy(out, text, n);
  return out + n;
}

}  // namespace

char* bookmarkLine(const char* url, const char* title, size_t* length) {
  size_t room = sizeof kLineStart + sizeof kLineMiddle + sizeof kLineEnd +
                (strlen(url) + strlen(title)) * kLongestEntity;
  char* line = static_cast<char*>(hostAlloc(room));
  if (!line) return nullptr;
  char* p = appendText(line, kLineStart);
  p = appendEscaped(p, url, false);
  p = appendText(p, kLineMiddle);
  p = appendEscaped(p, title, true);
  p = appendText(p, kLineEnd);
  *p = '\0';
  *length = size_t(p - line);
  return line;
}

int addBookmark(Document* doc, DataProblem* why) {
  char path[kHostPathField];
  if (prepareUserBookmarks(path, sizeof path, why) != 0) return -1;
  if (appendBookmark(path, doc, &why->error) == 0) return 0;
  why->file = kBookmarkName;
  return -1;
}

// The line goes in one write at the end; when the write fails (a full
// disk) the file is cut back to its old size, so no half line is left for
// the next bookmark to be glued onto.
int appendBookmark(const char* path, Document* doc, int* error) {
  *error = EINVAL;
  if (doc == nullptr) return -1;
  // The title may run the page preparation: take it before the file opens.
  const char* title = documentTitle(doc);
  // A page without a title of its own has its URL for one: that text is
  // shown as every URL is, a user-info part as the mark, so no password
  // stands in the bookmark page's text. The link keeps the URL whole.
  static char shownUrl[kUrlLineSize];
  if (title && title == doc->url) {
    fitUrlToColumns(doc->url, kUrlLineSize - 1, tabiroText(kEllipsisText), shownUrl, sizeof shownUrl);
    title = shownUrl;
  }
  size_t length = 0;
  char* line = bookmarkLine(doc->url, title ? title : "", &length);
  if (!line) {
    *error = ENOMEM;
    return -1;
  }
  int result = -1;
  // Not through a link, not a FIFO: checked on the handle that writes.
  int fd = hostOpenOwnFile(path, kOpenWrite);
  int64_t end = fd >= 0 ? hostSeek(fd, 0, kSeekEnd) : -1;
  if (end >= 0 && hostWrite(fd, line, length) == long(length)) result = 0;
  if (result != 0) {
    *error = hostLastError();
    if (end >= 0) hostTruncate(fd, end);
  }
  hostClose(fd);
  hostFree(line);
  return result;
}
