// The save dialogs (declared in tabiro/core/view_seam.h): the format
// question, the file name with its default, the document's own save.
#pragma once

// Answers are read into buffers of this size (at most 78 characters).
constexpr int kAnswerBufferSize = 80;
constexpr int kAnswerCapacity = 79;
constexpr int kDefaultNameMax = 78;

struct Document;

// The last path segment of the document's URL (before '?', without the
// fragment), at most 78 characters; "" for a path ending in '/'.
void defaultFileName(const Document* doc, char* out, int size);
// The decimal number at the start of an answer, as a format choice among
// count entries: out of range or no digits give 0.
int formatChoice(const char* answer, int count);
