// Documents compressed by name: a body whose URL names a ".gz" file and
// that came as it lies on the server (no Content-Encoding), a gzip stream,
// is read unpacked, with the type its inner name gives (changelog.Debian.gz
// a text, index.html.gz a page). The converter unpacks it (moji /Z): the
// browser itself links nothing but the host's own interfaces. The bytes as
// they came stay, for the cache and for saving.
#pragma once

struct Document;

// True for a URL whose file name (before any '?' or '#') ends in ".gz", in
// any case, after a name of its own.
bool namesPackedFile(const char* url);

// doc read unpacked when it is such a body and what it holds is a page, a
// text or a type no name tells that reads as text: its body then the
// unpacked bytes, packedPath the bytes as they came, its type the inner
// name's (a Content-Type is kept when it names more than compressed or
// unknown bytes), its save formats the packed ones. Anything else (data
// the inner name types, such as a tar archive; no gzip stream; a failed
// unpacking) leaves doc as it was. serverType: the Content-Type it came
// with, or null.
void unpackNamedBody(Document* doc, const char* serverType);
