// A form's pairs as the server reads them: names and values in the form's
// character set (its accept-charset, else the page's), line breaks as
// CR LF, then application/x-www-form-urlencoded (a query or a POST body)
// or multipart/form-data with the named files' contents.
#pragma once
#include <cstddef>

#include "tabiro/core/page/form_data.h"

struct FormBody {
  char* bytes;   // hostAlloc block, NUL after length bytes
  size_t length;
  char type[80]; // the Content-Type, with the boundary for multipart
  // kFormFileUnreadable: the pair's path that could not be sent, and why
  // (errno; EINVAL for a file that is no regular file).
  const char* unreadableFile;
  int fileError;
};

enum FormEncodingResult {
  kFormEncoded = 0,
  kFormNoMemory = -1,
  kFormNoCharset = -2,  // the host cannot convert to the set
  kFormFileUnreadable = -3,
};

// The character set names and values go out in: the first label of
// accept-charset the host knows (blank-separated, as pages write it),
// else the page's own, else UTF-8. UTF-16, UTF-32 and UTF-7 (any of their
// labels) send UTF-8, as the HTML standard has it.
const char* formCharset(const FormInfo* form);

// urlencoded: bytes other than letters, digits and "*-._" as %XX, a blank
// as "+", each pair name=value, pairs joined by "&".
int encodeUrlencoded(const FormPair* pairs, int count, const char* charset, FormBody* out);
// multipart/form-data with boundary: a file pair's value is a local path,
// its contents sent with its base name. Only a regular file is read: a
// FIFO would hang the send and a device (/dev/zero) never end.
int encodeMultipart(const FormPair* pairs, int count, const char* charset, const char* boundary,
                    FormBody* out);

// Why the file a user names for a file control cannot be sent, as an
// errno value (EISDIR, EINVAL for a FIFO or a device, ENOENT, ...), or 0
// when it can (no name at all included).
int formFileProblem(const char* path);

void releaseFormBody(FormBody* body);
