// The built-in copy: bytes from one file to another, overwriting the
// destination as the old command processor's copy did. A directory as the
// destination receives a file of the source's name.
#pragma once

enum CopyResult {
  kCopyOk = 0,
  kCopySourceUnreadable,  // missing, unreadable, or no regular file
  kCopyOntoItself,        // the destination is the source file
  kCopyDestinationUnwritable,
  kCopyReadFailed,
  kCopyWriteFailed,
};

// kCopyOk, or the step that failed with its errno in *error.
CopyResult copyFileBytes(const char* source, const char* destination, int* error);
