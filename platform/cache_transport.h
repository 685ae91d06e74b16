// The cache interrupt on the host: int86(n) with function codes 1 to 3
// reaches the resident cache program over a Unix-domain socket in a
// directory private to the user ($XDG_RUNTIME_DIR, else /tmp/tabiro-UID
// with mode 0700), named "tbcache-NN.sock" after the interrupt number.
// The server accepts only peers of its own user id.
//
// Framing (all integers little-endian), one request and one response per
// connection:
//   request:  u32 function, u16 count, count x (u16 length, bytes)
//             function 2: url, header path, body path; 3: url; 1: none
//   response: u32 ax, u16 count, count x (u16 length, bytes)
//             function 1: ax = server process id; 3: ax = 0 when found,
//             then the header path and the body path
// Texts carry no NUL; a length above the field's bound rejects the frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kPathMax: answers fill the browser's path fields

// A request carries at most three texts (function 2: the URL and two
// paths); each is held as long as a host path, and a longer URL is not
// cached.
enum { kCacheUrlMax = kPathMax, kCacheTexts = 3 };

struct CacheFrame {
  uint32_t value;  // the function code of a request, AX of a response
  uint16_t count;
  char texts[kCacheTexts][kCacheUrlMax + 1];
};

// The socket path for interrupt n into out; makes the private directory
// when needed and refuses one that is not ours or is open to others.
// 0 or -1.
int cacheSocketPath(int interruptNumber, char* out, size_t size);

// Frames over a connected socket. 0 or -1 (short read, bad length).
int writeCacheFrame(int fd, const CacheFrame* frame);
int readCacheFrame(int fd, CacheFrame* frame);

// Client: routes int86(n) to the server for interrupt n (the host
// machine's handler). Registers: AX function; BX URL; SI, DI header and
// body path (2) or result buffers of kPathField bytes (3). When no server
// answers, function 3 gives AX = 1 (not found) and the others do nothing.
void installCacheTransport(int interruptNumber);
void removeCacheTransport(int interruptNumber);
// True once a reply did not come within a few seconds: the server is
// stuck, and every later call returns at once as if none answered (until
// the transport is removed).
bool cacheTransportGaveUp();

// After function 1: make sure the server that reported process id block
// is gone (waits a little, then ends it). Any other value does nothing.
void releaseResidentBlock(uintptr_t block);

// Server: a listening socket for interrupt n (a stale socket file is
// replaced), or -1.
int cacheListen(int interruptNumber);
// The next connection from a peer of our own user id; others are closed
// unanswered. fd or -1.
int cacheAccept(int listenFd);
// SO_PEERCRED (or the host's equivalent): the peer runs as our user id.
bool cachePeerIsSameUser(int fd);
