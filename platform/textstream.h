// DOS text-mode streams: "\n" is written as CR LF, CR LF reads as "\n",
// and a 0x1A byte ends the text. Files exchanged between the programs
// (order files, header files, bookmarks, reports) go through this type.
// Standard output and standard error are text streams too: on a terminal
// they pass the console filter (installed by the console); redirected they
// write plain LF so the programs fit into pipelines.
#pragma once
#include <cstdarg>
#include <cstddef>

struct TextStream;

// mode: "r" read, "w" create or truncate, "a" append. Null on failure.
TextStream* textOpen(const char* path, const char* mode);
// A read stream over one of the program's own files, opened as
// hostOpenOwnFile does (no link followed, no wait on a FIFO, regular
// files only). Null on failure.
TextStream* textOpenOwnFile(const char* path);
int textClose(TextStream* s);  // 0, or -1 when a write failed
// A read stream over size bytes in memory, read the way a file is (the
// bytes must outlive the stream). Null when memory runs out.
TextStream* textOpenMemory(const void* bytes, size_t size);

int textGetc(TextStream* s);  // a byte, or -1 at the end (0x1A included)
// fgets: at most size - 1 bytes, keeps the "\n"; null at the end.
char* textGets(char* buffer, int size, TextStream* s);
// One whole line without its "\n", of any length, in a malloc'ed block
// the caller frees; *length gets its length. Null at the end or when
// memory runs out (then *length is (size_t)-1).
char* textReadLine(TextStream* s, size_t* length);

int textPutc(int c, TextStream* s);
int textPuts(const char* text, TextStream* s);  // no "\n" added
int textPrintf(TextStream* s, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int textVprintf(TextStream* s, const char* format, va_list args);
int textWrite(TextStream* s, const void* bytes, size_t count);
int textFlush(TextStream* s);

TextStream* textStdout();
TextStream* textStderr();

// The console filter: every byte written to a standard stream that is a
// terminal goes through it. Null restores the plain pass-through.
using ConsoleFilterFn = void (*)(int fd, const char* bytes, size_t count);
void setConsoleFilter(ConsoleFilterFn filter);
// The same for a standard stream that is a file or a pipe (the locale's
// code, platform/locale_text.h): false when a write failed. Null: the
// bytes go as they are.
using RedirectFilterFn = bool (*)(int fd, const char* bytes, size_t count);
void setRedirectFilter(RedirectFilterFn filter);

// A stream that writes to fd the way the standard streams do (through the
// console filter on a terminal, plain LF when redirected); textClose
// flushes it and frees it but leaves fd open.
TextStream* textOpenConsole(int fd);
