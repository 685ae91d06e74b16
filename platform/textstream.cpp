// DOS text-mode streams over host handles. Files: "\n" is written as CR LF,
// CR LF reads as "\n", and 0x1A ends the text. The standard streams write
// plain LF: on a terminal the console filter makes its own line ends.
#include "platform/textstream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/memory.h"

namespace {

const int kBufferSize = 4096;  // one page of the host: a read or write per page
const int kEndOfText = 0x1A;

enum StreamKind { kFileStream, kConsoleStream, kMemoryStream };

}  // namespace

struct TextStream {
  int fd;
  StreamKind kind;
  bool reading;
  bool ended;    // end of file or 0x1A seen
  bool failed;   // a write failed
  int tty;       // console streams: -1 unknown, 0 redirected, 1 terminal
  size_t pos, len;
  char buffer[kBufferSize];
  const char* memory;  // memory streams: the bytes not yet in buffer
  size_t memoryLeft;
};

namespace {

// The process's standard streams: they serve before main and are flushed
// at exit, so they live here and not in a run's record.
ConsoleFilterFn gFilter = nullptr;
RedirectFilterFn gRedirect = nullptr;  // the locale's code for a file or a pipe
TextStream gStdout = {1, kConsoleStream, false, false, false, -1, 0, 0, {}, nullptr, 0};
TextStream gStderr = {2, kConsoleStream, false, false, false, -1, 0, 0, {}, nullptr, 0};
bool gExitFlushInstalled = false;

void flushStandardStreams() {
  textFlush(&gStdout);
  textFlush(&gStderr);
}

TextStream* standardStream(TextStream* s) {
  if (!gExitFlushInstalled) {
    gExitFlushInstalled = true;
    atexit(flushStandardStreams);
  }
  return s;
}

TextStream* newStream(int fd, StreamKind kind, bool reading) {
  void* block = hostAlloc(sizeof(TextStream));
  if (!block) return nullptr;
  TextStream* s = static_cast<TextStream*>(block);
  *s = TextStream{fd, kind, reading, false, false, -1, 0, 0, {}, nullptr, 0};
  return s;
}

// Hands the buffered bytes to the terminal filter, the redirect filter or
// the handle.
int drain(TextStream* s) {
  if (s->len == 0) return s->failed ? -1 : 0;
  bool console = s->kind == kConsoleStream;
  if (console && s->tty < 0) s->tty = isatty(s->fd) ? 1 : 0;
  if (console && s->tty == 1 && gFilter)
    gFilter(s->fd, s->buffer, s->len);
  else if (console && s->tty == 0 && gRedirect)
    s->failed = !gRedirect(s->fd, s->buffer, s->len) || s->failed;
  else if (hostWrite(s->fd, s->buffer, s->len) != long(s->len))
    s->failed = true;
  s->len = 0;
  return s->failed ? -1 : 0;
}

int putRaw(TextStream* s, char c) {
  if (s->len == sizeof s->buffer && drain(s) != 0) return -1;
  s->buffer[s->len++] = c;
  return 0;
}

long readMemory(TextStream* s) {
  size_t n = s->memoryLeft < sizeof s->buffer ? s->memoryLeft : sizeof s->buffer;
  if (n) memcpy(s->buffer, s->memory, n);
  s->memory += n;
  s->memoryLeft -= n;
  return long(n);
}

// Fills the read buffer; false at the end of the file.
bool refill(TextStream* s) {
  if (s->ended) return false;
  long n = s->kind == kMemoryStream ? readMemory(s) : hostRead(s->fd, s->buffer, sizeof s->buffer);
  s->pos = 0;
  s->len = n > 0 ? size_t(n) : 0;
  if (n <= 0) s->ended = true;
  return n > 0;
}

int rawByte(TextStream* s) {
  if (s->pos == s->len && !refill(s)) return -1;
  return (unsigned char)s->buffer[s->pos++];
}

int peekByte(TextStream* s) {
  if (s->pos == s->len && !refill(s)) return -1;
  return (unsigned char)s->buffer[s->pos];
}

int openFlags(const char* mode) {
  if (!mode) return -1;
  switch (mode[0]) {
    case 'r': return O_RDONLY;
    case 'w': return O_WRONLY | O_CREAT | O_TRUNC;
    case 'a': return O_WRONLY | O_CREAT | O_APPEND;
    default: return -1;
  }
}

}  // namespace

// The stream is had before the file is opened, so a lack of memory
// neither makes nor truncates the file.
TextStream* textOpen(const char* path, const char* mode) {
  int flags = openFlags(mode);
  if (!path || flags < 0) return nullptr;
  TextStream* s = newStream(-1, kFileStream, mode[0] == 'r');
  if (!s) return nullptr;
  s->fd = open(path, flags | O_CLOEXEC, 0666);
  if (s->fd >= 0) return s;
  hostFree(s);
  return nullptr;
}

TextStream* textOpenOwnFile(const char* path) {
  TextStream* s = newStream(-1, kFileStream, true);
  if (!s) return nullptr;
  s->fd = hostOpenOwnFile(path, kOpenRead);
  if (s->fd >= 0) return s;
  hostFree(s);
  return nullptr;
}

TextStream* textOpenConsole(int fd) { return newStream(fd, kConsoleStream, false); }

TextStream* textOpenMemory(const void* bytes, size_t size) {
  TextStream* s = newStream(-1, kMemoryStream, true);
  if (!s) return nullptr;
  s->memory = static_cast<const char*>(bytes);
  s->memoryLeft = size;
  return s;
}

int textClose(TextStream* s) {
  if (!s) return -1;
  int result = s->reading ? 0 : drain(s);
  if (s == &gStdout || s == &gStderr) return result;
  if (s->kind == kFileStream && close(s->fd) != 0 && !s->reading) result = -1;
  hostFree(s);
  return result;
}

int textGetc(TextStream* s) {
  if (!s->reading) return -1;
  int c = rawByte(s);
  if (c == kEndOfText) {
    s->ended = true;
    s->pos = s->len;
    return -1;
  }
  if (c == '\r' && peekByte(s) == '\n') c = rawByte(s);
  return c;
}

char* textGets(char* buffer, int size, TextStream* s) {
  if (size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = textGetc(s);
    if (c < 0) break;
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n ? buffer : nullptr;
}

char* textReadLine(TextStream* s, size_t* length) {
  size_t cap = 128, n = 0;
  char* line = static_cast<char*>(hostAlloc(cap));
  int c = line ? textGetc(s) : -2;
  for (; c >= 0 && c != '\n'; c = textGetc(s)) {
    if (n + 1 == cap) {
      char* grown = static_cast<char*>(hostRealloc(line, cap * 2));
      if (!grown) { c = -2; break; }
      line = grown;
      cap *= 2;
    }
    line[n++] = char(c);
  }
  if (c == -2 || (c < 0 && n == 0)) {
    hostFree(line);
    *length = c == -2 ? size_t(-1) : 0;
    return nullptr;
  }
  line[n] = '\0';
  *length = n;
  return line;
}

int textPutc(int c, TextStream* s) {
  if (s->reading) return -1;
  if (s == &gStderr) textFlush(&gStdout);
  if (c == '\n' && s->kind == kFileStream && putRaw(s, '\r') != 0) return -1;
  if (putRaw(s, char(c)) != 0) return -1;
  if (c == '\n' && s == &gStderr && drain(s) != 0) return -1;
  return (unsigned char)c;
}

int textWrite(TextStream* s, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  for (size_t i = 0; i < count; ++i)
    if (textPutc((unsigned char)p[i], s) < 0) return -1;
  return int(count);
}

int textPuts(const char* text, TextStream* s) { return textWrite(s, text, strlen(text)); }

int textVprintf(TextStream* s, const char* format, va_list args) {
  char small[512];
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(small, sizeof small, format, args);
  if (n < 0 || size_t(n) < sizeof small) {
    va_end(again);
    return n < 0 ? -1 : textWrite(s, small, size_t(n));
  }
  char* big = static_cast<char*>(hostAlloc(size_t(n) + 1));
  if (big) vsnprintf(big, size_t(n) + 1, format, again);
  va_end(again);
  int result = big ? textWrite(s, big, size_t(n)) : -1;
  hostFree(big);
  return result;
}

int textPrintf(TextStream* s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = textVprintf(s, format, args);
  va_end(args);
  return n;
}

int textFlush(TextStream* s) {
  if (!s || s->reading) return 0;
  return drain(s);
}

TextStream* textStdout() { return standardStream(&gStdout); }
TextStream* textStderr() { return standardStream(&gStderr); }

void setConsoleFilter(ConsoleFilterFn filter) { gFilter = filter; }
void setRedirectFilter(RedirectFilterFn filter) { gRedirect = filter; }
