// Text the programs write where the user reads it, in the user's code. On
// a terminal the console filter gives it in the terminal's code; written
// to a file or a pipe it takes the code set of the locale (LC_CTYPE of the
// environment): the text code's bytes pass as they are under a locale of
// the text code's own set and under C and POSIX, which promise no code
// beyond ASCII and so leave the system's own (Shift_JIS); any other set
// (UTF-8 for Shift_JIS text, EUC-JP) gets the text converted by iconv, a
// character the set lacks written as "?".
#pragma once
#include <cstddef>

// The iconv name of the locale's code set, or null when the text code's
// bytes go out as they are. Asked anew on every call.
const char* localeOutputCode();

// Converts one stream's text to the locale's code and writes it to fd. A
// character cut off at the end of one write is held for the next.
struct LocaleWriter {
  void* converter;  // the iconv descriptor; null: the bytes pass as they are
  int fd;
  char held[4];     // the start of a character the last write ended inside
  size_t heldLength;
};

// 0, or -1 when iconv has no conversion to the locale's code (the writer
// then passes the bytes as they are).
int openLocaleWriter(LocaleWriter* w, int fd);
// False when a write to fd failed.
bool localeWrite(LocaleWriter* w, const char* bytes, size_t count);
// A character still held is incomplete: it goes as "?".
bool closeLocaleWriter(LocaleWriter* w);

// Standard output and standard error redirected to a file or a pipe write
// in the locale's code from now on (through textstream's redirect filter);
// nothing changes when that code is the text code's own.
void installLocaleOutput();
// For a program without the console filter (the companions): its standard
// streams write the locale's code on a terminal as well.
void installLocaleStreams();
