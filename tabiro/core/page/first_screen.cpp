// The prefix of a large marked page, cut before a tag.
#include "tabiro/core/page/first_screen.h"

#include <cstring>

#include "platform/file.h"
#include "platform/memory.h"

namespace {

// The length of the prefix within the bytes read, or 0 for none.
long cutAt(const char* bytes, long got) {
  if (got <= kFirstScreenBytes) return 0;
  if (memchr(bytes, '\0', size_t(kFirstScreenBytes)) != nullptr) return 0;
  const void* tag = memchr(bytes + kFirstScreenBytes, '<', size_t(got - kFirstScreenBytes));
  return tag ? long(static_cast<const char*>(tag) - bytes) : 0;
}

// The start of the page when it is large enough to have a prefix: the
// bytes read (buffer's owner is the caller), else 0.
long readStart(const char* page, char* buffer, long size) {
  int in = hostOpen(page, kOpenRead);
  if (in < 0) return 0;
  int64_t length = hostSeek(in, 0, kSeekEnd);
  long got = 0;
  if (length > kFirstScreenPageBytes && hostSeek(in, 0, kSeekSet) == 0) {
    while (got < size) {
      long n = hostRead(in, buffer + got, size_t(size - got));
      if (n <= 0) break;
      got += n;
    }
  }
  hostClose(in);
  return got;
}

bool writeAll(const char* path, const char* bytes, long length) {
  int out = hostCreate(path);
  if (out < 0) return false;
  bool whole = hostWrite(out, bytes, size_t(length)) == length;
  hostClose(out);
  if (!whole) hostDelete(path);
  return whole;
}

}  // namespace

bool writePagePrefix(const char* page, const char* prefixPath) {
  constexpr long kReadBytes = long(kFirstScreenBytes + kTagSearchBytes);
  auto* bytes = static_cast<char*>(hostAlloc(size_t(kReadBytes)));
  if (!bytes) return false;
  long cut = cutAt(bytes, readStart(page, bytes, kReadBytes));
  bool written = cut > 0 && writeAll(prefixPath, bytes, cut);
  hostFree(bytes);
  return written;
}
