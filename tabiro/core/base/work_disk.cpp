// The work directory's room, asked of the host after a step failed.
#include "tabiro/core/base/work_disk.h"

#include "platform/file.h"
#include "tabiro/core/base/file_names.h"

namespace {

// A file takes whole blocks of its disk: up to one more than its bytes.
constexpr uint64_t kDiskBlockBytes = 4096;

}  // namespace

bool workDiskLacks(uint64_t needed) {
  const char* prefix = workPrefix();
  int64_t free = hostFreeBytes(prefix && *prefix ? prefix : ".");
  return free >= 0 && uint64_t(free) < needed + kDiskBlockBytes;
}

uint64_t fileBytes(const char* path) {
  int handle = path ? hostOpen(path, kOpenRead) : -1;
  if (handle < 0) return 0;
  int64_t end = hostSeek(handle, 0, kSeekEnd);
  hostClose(handle);
  return end > 0 ? uint64_t(end) : 0;
}
