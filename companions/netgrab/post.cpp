/*
 * Opens the order's body file, builds the header list for it and hands both to libcurl as a
 * streamed POST. openPostBody fills a PostBody, setPostOptions points a curl handle at it before a
 * perform, and closePostBody releases it. The handle keeps bare pointers to the PostBody and its
 * list, so both must stay in place until the transfer is over.
 */
#include "companions/netgrab/post.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace {

size_t onRead(char* buffer, size_t size, size_t count, void* context) {
  PostBody* post = static_cast<PostBody*>(context);
  // Returning 0 tells curl the body has ended, which is the right answer at once when there is no
  // file.
  if (post->fd < 0) return 0;
  long n = hostRead(post->fd, buffer, size * count);
  return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// curl rewinds when it must send the body again (an authentication round).
int onSeek(void* context, curl_off_t offset, int origin) {
  PostBody* post = static_cast<PostBody*>(context);
  if (post->fd < 0) return offset == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  return hostSeek(post->fd, offset, origin) < 0 ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
}

// Only a regular file: a FIFO or a device would never end.
int openRegular(const char* path, int64_t* size) {
  // O_NONBLOCK lets the open of a FIFO without a writer return, so that fstat gets its chance to
  // refuse it.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  *size = int64_t(st.st_size);
  return fd;
}

bool append(curl_slist** list, const char* line) {
  curl_slist* grown = curl_slist_append(*list, line);
  // A failed append leaves *list as it was, so the lines gathered so far can still be freed.
  if (grown) *list = grown;
  return grown != nullptr;
}

// The base lines, then the type; "Expect:" keeps curl from waiting for a
// 100 Continue that an HTTP/1.0 server never sends.
bool makeHeaders(const curl_slist* base, const char* type, curl_slist** out) {
  for (const curl_slist* h = base; h; h = h->next)
    if (!append(out, h->data)) return false;
  // sizeof counts the closing NUL: "text/plain" gives 10 + 15 = 25 bytes.
  size_t size = strlen(type) + sizeof "Content-Type: ";
  char* line = static_cast<char*>(malloc(size));
  if (!line) return false;
  snprintf(line, size, "Content-Type: %s", type);
  bool ok = append(out, line) && append(out, "Expect:");
  free(line);
  return ok;
}

}  // namespace

int openPostBody(const Order& order, const curl_slist* base, PostBody* post,
                 NetgrabMessage* why) {
  *post = PostBody{};
  if (order.requestBodyPath) {
    post->fd = openRegular(order.requestBodyPath, &post->size);
    if (post->fd < 0) {
      *why = kMsgRequestBodyUnreadable;
      return -1;
    }
  }
  const char* type = order.requestBodyType ? order.requestBodyType : kNetgrabDefaultBodyType;
  if (makeHeaders(base, type, &post->headers)) return 0;
  // Frees a half-built list as well as the descriptor.
  closePostBody(post);
  *why = kMsgNoMemory;
  return -1;
}

void closePostBody(PostBody* post) {
  if (post->fd >= 0) close(post->fd);
  curl_slist_free_all(post->headers);
  *post = PostBody{};
}

void setPostOptions(CURL* curl, PostBody* post) {
  // An earlier perform may have left the file offset at the end of the body.
  if (post->fd >= 0) hostSeek(post->fd, 0, kSeekSet);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post->size));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
  curl_easy_setopt(curl, CURLOPT_READDATA, post);
  curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, onSeek);
  curl_easy_setopt(curl, CURLOPT_SEEKDATA, post);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, post->headers);
}

bool redirectKeepsMethod(long code) { return code == 307 || code == 308; }
