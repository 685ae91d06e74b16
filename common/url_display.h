// A URL shown in a given number of columns. The host (with its port) is
// where the request goes, so it stays whole while the path gives way; a
// user name and password before it are left out for a mark, so that
// "www.bank.example@127.0.0.1" cannot pass for the bank, and no password
// stands on the screen.
#pragma once
#include <cstddef>

// text cut to at most columns columns: when wider, its middle gives way to
// mark. Double-byte characters stay whole, so a column may be left over.
// text is as shown (no control bytes). out (size bytes) is always
// terminated.
void cutToColumns(const char* text, int columns, const char* mark, char* out, size_t size);

// url (as kept: raw or percent-encoded) as the reader reads it
// (readableUrl: Shift_JIS characters, control bytes as %XX) in at most
// columns columns:
// - a user-info part (everything before the last "@" of the authority,
//   where the fetcher ends it) is shown as mark, the "@" kept;
// - the scheme and the host with its port stay whole, and the path, query
//   and fragment are cut in the middle to fit;
// - a host too wide on its own keeps its right end, the domain that owns
//   it, behind mark.
// A URL without a scheme is cut in the middle as a whole. False, with out
// empty, when memory runs out.
bool fitUrlToColumns(const char* url, int columns, const char* mark, char* out, size_t size);
