// Nothing is written before the source is open and known to be another
// file, so a failed copy never spoils the destination it was given; a
// destination created here and left half-written is removed.
#include "companions/tbcmd/copy.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"

namespace {

// Only a regular file: a FIFO would hang the copy and a device never end.
int openSource(const char* path, struct stat* st, int* error) {
  int fd = hostOpenRegular(path);
  if (fd >= 0 && fstat(fd, st) == 0) return fd;
  *error = errno;
  if (fd >= 0) close(fd);
  return -1;
}

// The destination as given, or inside it when it is a directory.
bool targetPath(const char* source, const char* destination, char* out,
                size_t size) {
  struct stat st;
  if (stat(destination, &st) != 0 || !S_ISDIR(st.st_mode))
    return size_t(snprintf(out, size, "%s", destination)) < size;
  const char* slash = strrchr(source, '/');
  const char* base = slash ? slash + 1 : source;
  return size_t(snprintf(out, size, "%s/%s", destination, base)) < size;
}

bool sameFile(const struct stat& a, const char* path) {
  struct stat b;
  return stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

CopyResult pump(int in, int out, int* error) {
  char buffer[65536];
  for (;;) {
    long n = hostRead(in, buffer, sizeof buffer);
    if (n < 0) {
      *error = errno;
      return kCopyReadFailed;
    }
    if (n == 0) return kCopyOk;
    if (hostWrite(out, buffer, size_t(n)) != n) {
      *error = errno;
      return kCopyWriteFailed;
    }
  }
}

}  // namespace

CopyResult copyFileBytes(const char* source, const char* destination, int* error) {
  *error = 0;
  struct stat st;
  int in = openSource(source, &st, error);
  if (in < 0) return kCopySourceUnreadable;
  char target[PATH_MAX];
  if (!targetPath(source, destination, target, sizeof target)) {
    close(in);
    *error = ENAMETOOLONG;
    return kCopyDestinationUnwritable;
  }
  if (sameFile(st, target)) {
    close(in);
    return kCopyOntoItself;
  }
  bool existed = access(target, F_OK) == 0;
  int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    *error = errno;
    close(in);
    return kCopyDestinationUnwritable;
  }
  CopyResult rc = pump(in, out, error);
  if (close(out) != 0 && rc == kCopyOk) {
    *error = errno;
    rc = kCopyWriteFailed;
  }
  close(in);
  if (rc != kCopyOk && !existed) unlink(target);
  return rc;
}
