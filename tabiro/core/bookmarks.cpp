// Bookmarks: the user's bookmark page and the one line each bookmark adds.
#include "tabiro/core/bookmarks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "tabiro/core/document.h"
#include "tabiro/core/file_names.h"

namespace {

const char kBookmarkName[] = "BOOKMARK.HTM";
const char kFolder[] = "tabiro";
const char kLineStart[] = "<A HREF=\"";
const char kLineMiddle[] = "\">";
const char kLineEnd[] = "</A><BR>\r\n";  // text mode: the line ends in CR LF
constexpr size_t kLongestEntity = sizeof "&quot;" - 1;
constexpr size_t kCopyBlock = 4096;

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

char* appendEscaped(char* out, const char* text, bool inTitle) {
  for (; *text; ++text) {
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

// The user's data directory: XDG_DATA_HOME, else ~/.local/share.
int dataFolder(char* out, size_t size) {
  const char* data = hostGetEnv("XDG_DATA_HOME");
  const char* home = hostGetEnv("HOME");
  int n;
  // A relative XDG_DATA_HOME is to be ignored.
  if (data && data[0] == '/')
    n = snprintf(out, size, "%s/%s", data, kFolder);
  else if (home && *home)
    n = snprintf(out, size, "%s/.local/share/%s", home, kFolder);
  else
    return -1;
  return n > 0 && size_t(n) < size ? 0 : -1;
}

// Copies the shipped page into the new file fd; 0 or -1.
int copyShippedPage(int fd) {
  char shipped[kPathField];
  programDirPath(kBookmarkName, shipped);
  int in = hostOpen(shipped, kOpenRead);
  if (in < 0) return 0;  // none ships: the page starts empty
  char block[kCopyBlock];
  long n;
  int result = 0;
  while ((n = hostRead(in, block, sizeof block)) > 0)
    if (hostWrite(fd, block, size_t(n)) != n) {
      result = -1;
      break;
    }
  if (n < 0) result = -1;
  hostClose(in);
  return result;
}

// Makes the page at path from the shipped one; a half-made page goes.
int makePage(const char* path, int* error) {
  int fd = hostCreatePrivate(path);
  if (fd < 0) {
    if (hostLastError() == EEXIST) return 0;  // another run made it first
    *error = hostLastError();
    return -1;
  }
  int result = copyShippedPage(fd);
  if (result != 0) *error = hostLastError();
  hostClose(fd);
  if (result != 0) hostDelete(path);
  return result;
}

}  // namespace

int userBookmarkPath(char* out, size_t size) {
  char folder[kHostPathField];
  if (dataFolder(folder, sizeof folder) != 0) return -1;
  int n = snprintf(out, size, "%s/%s", folder, kBookmarkName);
  return n > 0 && size_t(n) < size ? 0 : -1;
}

int prepareUserBookmarks(char* out, size_t size, int* error) {
  char folder[kHostPathField];
  *error = ENOENT;
  if (dataFolder(folder, sizeof folder) != 0 || userBookmarkPath(out, size) != 0) return -1;
  if (hostMakePrivateDirectory(folder) != 0) {
    *error = hostLastError();
    return -1;
  }
  if (hostFileExists(out)) return 0;
  return makePage(out, error);
}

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

int addBookmark(Document* doc, int* error) {
  char path[kHostPathField];
  if (prepareUserBookmarks(path, sizeof path, error) != 0) return -1;
  return appendBookmark(path, doc, error);
}

// The line goes in one write at the end; when the write fails (a full
// disk) the file is cut back to its old size, so no half line is left for
// the next bookmark to be glued onto.
int appendBookmark(const char* path, Document* doc, int* error) {
  *error = EINVAL;
  if (doc == nullptr) return -1;
  // The title may run the page preparation: take it before the file opens.
  const char* title = documentTitle(doc);
  size_t length = 0;
  char* line = bookmarkLine(doc->url, title ? title : "", &length);
  if (!line) {
    *error = ENOMEM;
    return -1;
  }
  int result = -1;
  int fd = hostOpen(path, kOpenWrite);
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
