// The save dialogs: the format question, the file name with its default,
// the document's own save.
#pragma once

#include "platform/limits.h"

// The file name is read into a path field, the other answers (a format
// number, a RETURN) into one console line. The line editor keeps to its
// capacity less one character.
constexpr int kAnswerField = kScreenColumns;
constexpr int kAnswerCapacity = kAnswerField - 1;
constexpr int kNameCapacity = kHostPathField - 1;
constexpr int kDefaultNameMax = kHostNameMax;

struct Document;
struct Screen;

// The save dialog for the screen's document (command SaveSrc): format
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
// The decimal number at the start of an answer, as a format choice among
// count entries: out of range or no digits give 0.
int formatChoice(const char* answer, int count);
