// A form's text on the console: values between the console's code and
// the forms' UTF-8, and the note for a file that cannot be sent.
#pragma once
#include <cstdint>

// The field's text on the bottom line; it scrolls on when longer. A
// file's note holds a path as long.
inline constexpr int kFieldCapacity = 4096;
// A text area's line break on the one-line editor: a pilcrow (CP932 81F7).
inline constexpr uint32_t kLineBreakMark = 0x00B6;

// Bytes between the console (Shift_JIS) and the forms (UTF-8). A line
// break of a text area is shown as the kLineBreakMark character, which
// the edit turns back into one. Host strings, or null without memory.
char* formTextForConsole(const char* utf8);
char* formTextFromConsole(const char* sjis);
// The note for a file that cannot be sent (error: the host's, EINVAL for
// one that is no regular file), fit to the bottom line: the reason first,
// so a long path is what the cut takes. A static text, valid until the
// next call.
const char* fileNote(const char* utf8Path, int error);
