// Host file handles: the DOS handle services (open, create, read, write,
// seek, close, rename, delete, look-up) mapped onto POSIX.
#pragma once
#include <cstddef>
#include <cstdint>

// Access modes of hostOpen, as the DOS open service takes them.
enum { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
enum { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

int hostOpen(const char* path, int access);  // handle, or -1
int hostCreate(const char* path);            // truncates; 0666 under the umask
long hostRead(int handle, void* buffer, size_t count);   // bytes read, -1 on error
long hostWrite(int handle, const void* buffer, size_t count);  // bytes written, -1
int64_t hostSeek(int handle, int64_t offset, int whence);  // new position, -1
void hostClose(int handle);
int hostRename(const char* from, const char* to);  // 0 or -1
int hostDelete(const char* path);                  // 0 or -1
// A symbolic link at path naming target: 0, or -1 (path taken, no room).
int hostLinkTo(const char* target, const char* path);
bool hostFileExists(const char* path);             // any kind of entry
bool hostIsDirectory(const char* path);
bool hostIsRegularFile(const char* path);  // symbolic links followed

// The user's own files: a new file only this user reads (0600, never an
// existing one), and a directory with every missing parent (0700).
int hostCreatePrivate(const char* path);        // handle, or -1
int hostMakePrivateDirectory(const char* path);  // 0 (also when it is there) or -1
// Why a file could not be written at path, as an errno value: its folder
// missing or no folder, not writable, or the path a directory or a file
// this user may not write. 0 when none of these stands in the way.
int hostWriteProblem(const char* path);
// Cuts the open file to size bytes: 0 or -1.
int hostTruncate(int handle, int64_t size);
// The error of the last failing call above, as errno holds it.
int hostLastError();

// Fault injection for the full-disk paths: the nth hostWrite from now
// writes half its bytes and then fails as a full disk does (ENOSPC); 0
// switches it off.
void hostFailWriteAt(int n);
// Whether the write failure last set has happened.
bool hostWriteFailureFired();

// The bytes this user may still write on the disk that holds path, or -1
// when the host cannot tell.
int64_t hostFreeBytes(const char* path);
// Whether the error (an errno value) says the disk is full: no space, or
// the user's quota used up.
bool hostDiskFullError(int error);
// For the tests of a full disk: from now on hostFreeBytes answers bytes
// for every path; -1 gives the host's answers back.
void hostFakeFreeBytes(int64_t bytes);

// A local file read as a page or copied: only a regular file. A FIFO or a
// device would block the open or never end (/dev/zero fills the disk), so
// the open does not wait and the kind is checked on the open file. The
// handle (blocking again), or -1 with errno: EISDIR for a directory,
// EINVAL for any other kind that is no regular file.
int hostOpenRegular(const char* path);
// One of the program's own files or the user's (a work file kept for
// Back, a file of the data folder), opened with access as hostOpen takes
// it: the same, and never through a symbolic link (ELOOP).
int hostOpenOwnFile(const char* path, int access);
// What tells a file from another put in its place: the same entry
// (device and inode), its size and the time of its last change (content,
// links or mode).
struct HostFileId {
  uint64_t device, inode;
  int64_t size;
  int64_t changedSeconds, changedNanoseconds;
};
// The id of the regular file at path itself, a symbolic link not
// followed: 0, or -1 for anything else (missing, a link, a FIFO).
int hostRegularFileId(const char* path, HostFileId* id);
bool hostSameFileId(const HostFileId& a, const HostFileId& b);
// True when path is a regular file that can be opened for reading.
bool hostIsReadableRegular(const char* path);

// One entry of a directory listing.
struct HostDirEntry {
  const char* name;  // valid during the call only
  bool directory;    // the entry or, for a link, what it points to
  int64_t size;      // bytes
  int64_t modified;  // seconds since the epoch
};
// Calls each for every entry of the directory but "." and "..", in the
// order the host gives. 0, or -1 when it cannot be read.
int hostListDirectory(const char* path, void (*each)(void* context, const HostDirEntry* entry),
                      void* context);
