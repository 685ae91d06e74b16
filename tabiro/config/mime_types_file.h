// The system's names of file extensions: the mime.types files ("type ext
// ext ..." lines), asked for an extension that no rule of the definition
// file names.
#pragma once
#include <cstddef>

// One line of a mime.types file: true when it gives ext (letters in any
// case), its type then in out (size bytes; a type that does not fit is
// no answer).
bool readMimeTypesLine(const char* line, const char* ext, char* out, size_t size);

// ~/.mime.types, then /etc/mime.types (TABIRO_MIME_TYPES, a list of files
// separated by ":", in their place when it is set): the first line that
// gives ext. 0 with the type in out, -1 when none does.
int systemTypeForExtension(const char* ext, char* out, size_t size);
