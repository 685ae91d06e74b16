// The private-folder check. lstat, so that a folder replaced by a link
// is seen as the link; a trailing separator would make lstat follow it,
// so it is taken off first.
#include "platform/private_folder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

namespace {

constexpr mode_t kOthersBits = 077;
constexpr unsigned kPermissionBits = 07777;

// path without its trailing separators into out; false when it does not fit.
bool withoutTrailingSeparators(const char* path, char* out, size_t size) {
  size_t n = strlen(path);
  while (n > 1 && path[n - 1] == '/') --n;
  if (n >= size) return false;
  memcpy(out, path, n);
  out[n] = '\0';
  return true;
}

}  // namespace

PrivateFolderProblem hostCheckPrivateFolder(const char* path, unsigned* mode) {
  char folder[PATH_MAX];
  if (!path || !*path) {
    errno = ENOENT;
    return kFolderUnusable;
  }
  if (!withoutTrailingSeparators(path, folder, sizeof folder)) {
    errno = ENAMETOOLONG;
    return kFolderUnusable;
  }
  struct stat st;
  if (lstat(folder, &st) != 0) return kFolderUnusable;
  if (mode) *mode = unsigned(st.st_mode) & kPermissionBits;
  if (S_ISLNK(st.st_mode)) return kFolderSymlink;
  if (!S_ISDIR(st.st_mode)) return kFolderNotDirectory;
  if (st.st_uid != geteuid()) return kFolderNotOwned;
  if (st.st_mode & kOthersBits) return kFolderOpenToOthers;
  return kFolderPrivate;
}

PrivateFolderProblem hostPreparePrivateFolder(const char* path, unsigned* mode) {
  PrivateFolderProblem problem = hostCheckPrivateFolder(path, mode);
  if (problem != kFolderUnusable || errno != ENOENT) return problem;
  if (hostMakePrivateDirectory(path) != 0) return kFolderUnusable;
  return hostCheckPrivateFolder(path, mode);
}
