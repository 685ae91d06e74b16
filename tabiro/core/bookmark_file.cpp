// The user's bookmark page: where it is and making it from the shipped
// one on first use. The fixed pages open it; AddBookmark appends to it.
#include "tabiro/core/bookmark_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/limits.h"
#include "tabiro/core/file_names.h"

namespace {

const char kBookmarkName[] = "BOOKMARK.HTM";
const char kFolder[] = "tabiro";
constexpr size_t kCopyBlock = 4096;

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
