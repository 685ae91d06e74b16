// Host file handles: the DOS handle services on POSIX descriptors. Reads and
// writes retry on EINTR so a signal never turns into a short file.
#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The access numbers are the DOS ones, so they are mapped case by case instead of passed on. Any
// number but 0, 1 or 2 gives -1, which a caller has to test before it adds flags of its own.
int openFlags(int access) {
  switch (access) {
    case kOpenRead: return O_RDONLY;
    case kOpenWrite: return O_WRONLY;
    case kOpenReadWrite: return O_RDWR;
    default: return -1;
  }
}

int seekWhence(int whence) {
  switch (whence) {
    case kSeekSet: return SEEK_SET;
    case kSeekCur: return SEEK_CUR;
    case kSeekEnd: return SEEK_END;
    default: return -1;
  }
}

// The write fault hook: one per process, as the full disk it stands for.
int gFailWriteCountdown = 0;
bool gFailWriteFired = false;

// True for the write the hook fails.
bool writeFaultDue() {
  // A count of 2 drops to 1 on the first write, which passes, and to 0 on the second, which fails.
  // The count then stays at 0, so the fault strikes once and later writes go through.
  if (gFailWriteCountdown <= 0 || --gFailWriteCountdown > 0) return false;
  gFailWriteFired = true;
  return true;
}

}  // namespace

int hostOpen(const char* path, int access) {
  int flags = openFlags(access);
  if (!path || flags < 0) return -1;
  int fd;
  do fd = open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// Opens without waiting (a FIFO, a device), then keeps the handle only for
// a regular file, blocking again. -1 with errno: EISDIR for a directory,
// EINVAL for any other kind, the open's own (ELOOP with O_NOFOLLOW for a
// symbolic link) else.
int openRegularWith(const char* path, int flags) {
  if (!path || flags < 0) return -1;
  int fd;
  do fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  // Asking the descriptor instead of the path means that the file judged is the one opened, even
  // if the name has been given to another meanwhile.
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error == 0) return fd;
  close(fd);
  // The reason was kept aside because close may change errno.
  errno = error;
  return -1;
}

}  // namespace

int hostOpenRegular(const char* path) { return openRegularWith(path, O_RDONLY); }

int hostOpenOwnFile(const char* path, int access) {
  int flags = openFlags(access);
  // O_NOFOLLOW concerns the last part of the path only; links among its folders are still
  // followed.
  return openRegularWith(path, flags < 0 ? flags : flags | O_NOFOLLOW);
}

int hostRegularFileId(const char* path, HostFileId* id) {
  struct stat st;
  if (!path || lstat(path, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  *id = HostFileId{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                   int64_t(st.st_ctim.tv_sec), int64_t(st.st_ctim.tv_nsec)};
  return 0;
}

bool hostSameFileId(const HostFileId& a, const HostFileId& b) {
  // An inode number can be reused after a delete, and an edit in place keeps it, so size and
  // change time must agree too.
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
}

bool hostIsReadableRegular(const char* path) {
  int fd = hostOpenRegular(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int hostCreate(const char* path) {
  if (!path) return -1;
  int fd;
  do fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

long hostRead(int handle, void* buffer, size_t count) {
  ssize_t n;
  do n = read(handle, buffer, count);
  while (n < 0 && errno == EINTR);
  return long(n);
}

// DOS writes everything or reports the disk full; loop over short writes.
long hostWrite(int handle, const void* buffer, size_t count) {
  const char* p = static_cast<const char*>(buffer);
  // A write of 100 bytes puts down 50 and returns 50. One of a single byte has a half of 0 and
  // returns -1.
  if (writeFaultDue()) {
    ssize_t half = write(handle, p, count / 2);
    errno = ENOSPC;
    return half > 0 ? long(half) : -1;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(handle, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // After a partial write the count so far is returned instead of -1, so a caller finds a full
    // disk by comparing the result with count. Stopping on 0 as well keeps the loop from spinning.
    if (n <= 0) return done ? long(done) : -1;
    done += size_t(n);
  }
  return long(done);
}

int64_t hostSeek(int handle, int64_t offset, int whence) {
  int w = seekWhence(whence);
  if (w < 0) return -1;
  return int64_t(lseek(handle, off_t(offset), w));
}

void hostClose(int handle) {
  // A failed open's -1 may be passed here without harm.
  if (handle >= 0) close(handle);
}

int hostLinkTo(const char* target, const char* path) {
  return target && path && symlink(target, path) == 0 ? 0 : -1;
}

int hostRename(const char* from, const char* to) {
  if (!from || !to) return -1;
  // POSIX rename replaces a file already at to, so a caller that must keep it has to look first.
  return rename(from, to) == 0 ? 0 : -1;
}

// The DOS delete service removes files only, never directories.
int hostDelete(const char* path) {
  if (!path) return -1;
  return unlink(path) == 0 ? 0 : -1;
}

bool hostFileExists(const char* path) {
  struct stat st;
  // lstat does not follow a link, so one whose target is gone still counts as existing.
  return path && lstat(path, &st) == 0;
}

bool hostIsDirectory(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool hostIsRegularFile(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int hostCreatePrivate(const char* path) {
  if (!path) return -1;
  int fd;
  // O_EXCL refuses a name already taken, even by a dangling link, so the 0600 mode applies to a
  // file made here.
  do fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int hostMakePrivateDirectory(const char* path) {
  if (!path || !*path) return -1;
  if (hostIsDirectory(path)) return 0;
  char dir[PATH_MAX];
  size_t n = strlen(path);
  if (n >= sizeof dir) return -1;
  memcpy(dir, path, n + 1);
  // Each missing parent first, from the top.
  for (char* at = strchr(dir + 1, '/'); at; at = strchr(at + 1, '/')) {
    *at = '\0';
    // For "/a/b/c" this sees "/a", then "/a/b"; the last part is made after the loop. EEXIST
    // passes because another process may have made the folder since the check.
    bool made = hostIsDirectory(dir) || mkdir(dir, 0700) == 0 || errno == EEXIST;
    *at = '/';
    if (!made) return -1;
  }
  if (mkdir(dir, 0700) != 0 && errno != EEXIST) return -1;
  // EEXIST may also mean that a plain file has the name, so the kind is checked last.
  return hostIsDirectory(dir) ? 0 : -1;
}

int hostWriteProblem(const char* path) {
  if (!path || !*path) return ENOENT;
  char dir[PATH_MAX];
  const char* slash = strrchr(path, '/');
  size_t n = slash ? size_t(slash - path) : 0;
  // The 2 leaves room for the null and for the "." or "/" that stands in when the folder part is
  // empty: "x" gives ".", "/x" gives "/", and "/a/x" gives "/a".
  if (n + 2 > sizeof dir) return ENAMETOOLONG;
  if (!slash) dir[n++] = '.';
  else if (n == 0) dir[n++] = '/';
  else memcpy(dir, path, n);
  dir[n] = '\0';
  struct stat st;
  if (stat(dir, &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // A file already there needs write permission of its own; the folder's counts only when the file
  // has to be created.
  if (stat(path, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return access(path, W_OK) == 0 ? 0 : errno;
  }
  return access(dir, W_OK) == 0 ? 0 : errno;
}

int hostTruncate(int handle, int64_t size) {
  int r;
  do r = ftruncate(handle, off_t(size));
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : -1;
}

// Ask right after the failure, since a later library call may overwrite errno.
int hostLastError() { return errno; }

void hostFailWriteAt(int n) {
  gFailWriteCountdown = n > 0 ? n : 0;
  gFailWriteFired = false;
}

bool hostWriteFailureFired() { return gFailWriteFired; }

namespace {
// 0 is a valid fake answer, a full disk, so "no fake" has to be negative.
int64_t gFakeFreeBytes = -1;  // hostFakeFreeBytes: a test's answer, or -1
}  // namespace

int64_t hostFreeBytes(const char* path) {
  if (gFakeFreeBytes >= 0) return gFakeFreeBytes;
  struct statvfs fs;
  if (!path || statvfs(path, &fs) != 0) return -1;
  // f_bavail leaves out the blocks reserved for the superuser and counts in units of f_frsize:
  // 1000 blocks of 4096 give 4096000 bytes. Both are widened first so that the product is formed
  // in 64 bits.
  return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

bool hostDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

void hostFakeFreeBytes(int64_t bytes) { gFakeFreeBytes = bytes < 0 ? -1 : bytes; }

int hostListDirectory(const char* path, void (*each)(void* context, const HostDirEntry* entry),
                      void* context) {
  DIR* dir = path ? opendir(path) : nullptr;
  if (dir == nullptr) return -1;
  // The descriptor belongs to dir and closedir releases it, so it is not closed separately. It
  // lets each entry be looked up by its bare name, with no path to build.
  int fd = dirfd(dir);
  while (dirent* d = readdir(dir)) {
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    struct stat st;
    // A dangling link is still listed, as what it is.
    if (fstatat(fd, d->d_name, &st, 0) != 0 && fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    HostDirEntry entry{d->d_name, S_ISDIR(st.st_mode), int64_t(st.st_size), int64_t(st.st_mtime)};
    each(context, &entry);
  }
  closedir(dir);
  return 0;
}
