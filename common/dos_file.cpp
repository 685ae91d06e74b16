// DOS file helpers over the host file layer. Transfers loop until the whole
// count moved, because a host read or write may move less than asked
// without being at the end.
#include "common/dos_file.h"

#include "platform/file.h"

int dosOpen(const char* path, int mode) {
  if (mode >= kDosCreateMode) return hostCreate(path);
  return hostOpen(path, mode & 3);
}

void dosClose(int handle) { hostClose(handle); }

int dosRead(void* buffer, size_t count, int handle) {
  char* p = static_cast<char*>(buffer);
  while (count > 0) {
    long got = hostRead(handle, p, count);
    if (got <= 0) return -1;
    p += got;
    count -= size_t(got);
  }
  return 0;
}

int dosWrite(const void* buffer, size_t count, int handle) {
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    long put = hostWrite(handle, p, count);
    if (put <= 0) return -1;
    p += put;
    count -= size_t(put);
  }
  return 0;
}

int64_t dosFileLength(int handle) {
  int64_t here = hostSeek(handle, 0, kSeekCur);
  if (here < 0) return -1;
  int64_t length = hostSeek(handle, 0, kSeekEnd);
  if (hostSeek(handle, here, kSeekSet) < 0) return -1;
  return length;
}
