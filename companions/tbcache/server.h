// The resident part's requests: one frame in and one out per connection,
// function 1 release, 2 store, 3 look up; anything else is refused. A
// request never ends the server except a release.
#pragma once
#include <sys/types.h>

#include "platform/cache_transport.h"

struct CacheStore;

enum ServeResult { kServeContinue = 0, kServeStop = 1 };

// What the server answers to one request frame.
ServeResult answerRequest(CacheStore* store, const CacheFrame* request, CacheFrame* response);

// One connection from accept: reads, answers, closes. A peer that sends
// nothing within a few seconds is dropped. On a release the socket file
// (socketPath, may be null) and the listening socket (listenFd, may be -1)
// are gone before the answer, so a new start can begin at once.
ServeResult serveConnection(CacheStore* store, int fd, int listenFd, const char* socketPath);

// Accepts and serves until a release, or until the owner (the browser
// that started it; 0 none) is gone: a browser killed without its release
// leaves no server holding the socket.
void runServer(CacheStore* store, int listenFd, const char* socketPath, pid_t owner);
