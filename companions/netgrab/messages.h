// The one-line reasons netgrab gives on standard error, in Shift_JIS.
#pragma once

#include "companions/netgrab/failure.h"

// "netgrab: " + the message + (": " + detail, when given) on standard error.
// detail is written as it stands (URLs and paths are bytes already).
void reportMessage(NetgrabMessage message, const char* detail);

// The same line, in text mode, as the whole of the file at path (the
// order's Error-Output). 0, or -1 when it could not be written.
int writeReasonFile(const char* path, NetgrabMessage message, const char* detail);

// The Japanese text of a message, in UTF-8 (tests and reportMessage).
const char* messageText(NetgrabMessage message);
