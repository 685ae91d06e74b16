// The write-behind thread: a single slot, handed over under one lock.
#include "platform/write_behind.h"

#include <pthread.h>

#include <new>

#include "platform/file.h"

// Writes blocks to a handle on a second thread, so the caller can go on during the write. A
// non-null bytes marks the slot as taken: the caller sets it under the lock, the thread clears it
// after writing, and both signal changed. The block is not copied, so it must stay intact until a
// wait or the next non-empty hand-over returns.
struct WriteBehind {
  int handle;
  pthread_t thread;
  pthread_mutex_t lock;
  pthread_cond_t changed;
  const char* bytes;  // the block waiting or being written; null when idle
  size_t count;
  bool failed;
  bool stopping;
};

namespace {

int failStartAt = 0;  // the tests' fault hook

// Takes one block at a time until told to stop with nothing waiting.
void* writeBlocks(void* arg) {
  WriteBehind* w = static_cast<WriteBehind*>(arg);
  pthread_mutex_lock(&w->lock);
  for (;;) {
    while (!w->bytes && !w->stopping) pthread_cond_wait(&w->changed, &w->lock);
    if (!w->bytes) break;
    // After one failure later blocks are dropped unwritten, but the slot is still emptied so that
    // waiters wake.
    bool skip = w->failed;
    pthread_mutex_unlock(&w->lock);
    // Written without the lock; bytes stays set, which keeps a new block out.
    long n = skip ? 0 : hostWrite(w->handle, w->bytes, w->count);
    pthread_mutex_lock(&w->lock);
    if (!skip && (n < 0 || size_t(n) != w->count)) w->failed = true;
    w->bytes = nullptr;
    pthread_cond_broadcast(&w->changed);
  }
  pthread_mutex_unlock(&w->lock);
  return nullptr;
}

// With failStartAt 2 the first start goes ahead, the second fails and later ones go ahead again.
bool injectedFailure() { return failStartAt > 0 && --failStartAt == 0; }

// Needs the lock held.
void waitIdle(WriteBehind* w) {
  while (w->bytes) pthread_cond_wait(&w->changed, &w->lock);
}

}  // namespace

WriteBehind* hostStartWriteBehind(int handle) {
  if (injectedFailure()) return nullptr;
  WriteBehind* w = new (std::nothrow) WriteBehind{handle, {}, PTHREAD_MUTEX_INITIALIZER,
                                                  PTHREAD_COND_INITIALIZER, nullptr, 0,
                                                  false, false};
  if (w && pthread_create(&w->thread, nullptr, writeBlocks, w) != 0) {
    delete w;
    w = nullptr;
  }
  return w;
}

void hostWriteBehind(WriteBehind* w, const void* bytes, size_t count) {
  if (count == 0) return;
  pthread_mutex_lock(&w->lock);
  waitIdle(w);
  w->bytes = static_cast<const char*>(bytes);
  w->count = count;
  pthread_cond_broadcast(&w->changed);
  pthread_mutex_unlock(&w->lock);
}

int hostWriteBehindWait(WriteBehind* w) {
  pthread_mutex_lock(&w->lock);
  waitIdle(w);
  bool failed = w->failed;
  pthread_mutex_unlock(&w->lock);
  return failed ? -1 : 0;
}

int hostStopWriteBehind(WriteBehind* w) {
  if (!w) return 0;
  int result = hostWriteBehindWait(w);
  pthread_mutex_lock(&w->lock);
  w->stopping = true;
  pthread_cond_broadcast(&w->changed);
  pthread_mutex_unlock(&w->lock);
  // The thread still uses the lock until it returns, so the join precedes the destruction.
  pthread_join(w->thread, nullptr);
  pthread_mutex_destroy(&w->lock);
  pthread_cond_destroy(&w->changed);
  delete w;
  return result;
}

void hostFailWriteBehindAt(int n) { failStartAt = n; }
