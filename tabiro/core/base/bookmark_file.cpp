// The user's bookmark page: where it is and making it from the shipped
// one on first use. The fixed pages open it; AddBookmark appends to it.
#include "tabiro/core/base/bookmark_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/file.h"
#include "platform/limits.h"
#include "tabiro/core/base/file_names.h"

namespace {

constexpr size_t kCopyBlock = 4096;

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
int makePage(const char* path, DataProblem* why) {
  int fd = hostCreatePrivate(path);
  if (fd < 0) {
    if (hostLastError() == EEXIST) return 0;  // another run made it first
    why->error = hostLastError();
    return -1;
  }
  int result = copyShippedPage(fd);
  if (result != 0) why->error = hostLastError();
  hostClose(fd);
  if (result != 0) hostDelete(path);
  return result;
}

int pathIn(const char* folder, char* out, size_t size) {
  int n = snprintf(out, size, "%s/%s", folder, kBookmarkName);
  return n > 0 && size_t(n) < size ? 0 : -1;
}

}  // namespace

int userBookmarkPath(char* out, size_t size) {
  char folder[kHostPathField];
  if (dataFolderPath(folder, sizeof folder) != 0) return -1;
  return pathIn(folder, out, size);
}

int prepareUserBookmarks(char* out, size_t size, DataProblem* why) {
  if (prepareDataFolder(why) != 0) return -1;
  if (pathIn(why->folderPath, out, size) != 0) {
    why->error = ENAMETOOLONG;
    why->file = kBookmarkName;
    return -1;
  }
  // The page is looked at the way it is used: a link or a FIFO is refused
  // here, before anything opens it by name.
  int fd = openDataFile(out, kBookmarkName, kOpenRead, why);
  if (fd >= 0) {
    hostClose(fd);
    return 0;
  }
  if (why->error != ENOENT || makePage(out, why) != 0) return -1;
  why->error = 0;
  why->file = nullptr;
  return 0;
}
