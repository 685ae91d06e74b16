// Whole-buffer exchanges over a stream socket and the little-endian words
// that frame the browser's socket conversations (the cache interrupt and
// the resident fetcher), so both speak through one copy.
#pragma once

#include <cstddef>
#include <cstdint>

// Sends or receives exactly size bytes, going on after EINTR; false on a
// hang-up or an error. *timedOut (may be null) is set when the socket's
// send or receive timeout ended the exchange, and never cleared.
bool socketSendAll(int fd, const void* data, size_t size, bool* timedOut = nullptr);
bool socketRecvAll(int fd, void* data, size_t size, bool* timedOut = nullptr);

// The low `bytes` bytes of v, least significant first, and back.
void putLittleEndian(unsigned char* p, uint32_t v, int bytes);
uint32_t getLittleEndian(const unsigned char* p, int bytes);
