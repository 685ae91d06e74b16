// The one-line reasons netgrab gives on standard error, in Shift_JIS.
#pragma once
#include <cstddef>

#include "companions/netgrab/failure.h"

// Converts UTF-8 text to Shift_JIS (CP932) into out (size bytes, always
// terminated); a character without a CP932 form becomes "?".
void utf8ToSjis(const char* utf8, char* out, size_t size);

// "netgrab: " + the message + (": " + detail, when given) on standard error.
// detail is written as it stands (URLs and paths are bytes already).
void reportMessage(NetgrabMessage message, const char* detail);

// The same line, in text mode, as the whole of the file at path (the
// order's Error-Output). 0, or -1 when it could not be written.
int writeReasonFile(const char* path, NetgrabMessage message, const char* detail);

// The Japanese text of a message, in UTF-8 (tests and reportMessage).
const char* messageText(NetgrabMessage message);
