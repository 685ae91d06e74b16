// DOS file helpers: whole-block file access by handle with the old simple
// result codes, over the host file layer. Counts are size_t on the host,
// where files beyond 64 KB are normal.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kDosCreateMode = 13;  // this mode and above create or truncate

// Handle, or -1. Below 13 opens an existing file with access mode & 3
// (0 read, 1 write, 2 both); 13 or more creates or truncates.
int dosOpen(const char* path, int mode);
void dosClose(int handle);
// 0 when exactly count bytes moved; -1 on error or a short transfer (the
// bytes that were read are in buffer all the same).
int dosRead(void* buffer, size_t count, int handle);
int dosWrite(const void* buffer, size_t count, int handle);
// The file's length; the position is left where it was. -1 on failure.
int64_t dosFileLength(int handle);
