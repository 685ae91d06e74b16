// Commands SaveSrc and SaveText: the save dialog of the viewer asks what
// and where (tabiro/viewer/save_dialog.h), the core copies the document
// and tells a copy that failed.
#pragma once

#include "platform/limits.h"

struct Document;
struct Screen;

// The file name offered at most this long: one name of the host.
constexpr int kDefaultNameMax = kHostNameMax;

// The save dialog for the screen's document (command SaveSrc): the format
// question when it offers two or more formats, then the file name.
void saveDialog(Screen* screen);
// SaveText: the document in its text form (the text rendering for HTML,
// else the document itself) through the same dialog, without the format
// question.
void saveTextDialog(Screen* screen);

// The name Content-Disposition offered, else the last path segment of the
// document's URL (before '?', without the fragment), "index.html" for a
// path ending in '/'; at most kDefaultNameMax bytes, cut on a character
// boundary, control bytes spelled %XX. "" when the URL has no path.
void defaultFileName(const Document* doc, char* out, int size);
// The name offered for the text of a document read unpacked: name (its
// default name) without ".gz"; any other document's name as it is.
void unpackedFileName(const Document* doc, const char* name, char* out, int size);
