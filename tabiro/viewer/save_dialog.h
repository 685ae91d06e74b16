// The save dialog: the format question, the file name with its default,
// the overwrite question. It returns what the user chose; the core copies.
#pragma once

#include "platform/limits.h"

// The file name is read into a path field, the other answers (a format
// number, a RETURN) into one console line. The line editor keeps to its
// capacity less one character.
constexpr int kAnswerField = kScreenColumns;
constexpr int kAnswerCapacity = kAnswerField - 1;
constexpr int kNameCapacity = kHostPathField - 1;

// What the core asks to save.
struct SaveQuestion {
  // Format names in menu order, ended by a null entry; the first is the
  // default. Null or empty: the page cannot be saved.
  const char* const* formats;
  int format;               // the one to save in; -1: asked when two or more
  bool bodyCut;             // a fetch limit stopped the body: said first
  const char* defaultName;  // offered for editing ("" for none)
  // Offered instead for any format but the first, which alone is the bytes
  // as they came (a document read unpacked: its name without ".gz"); null:
  // defaultName for every format.
  const char* unpackedName;
};
struct SaveAnswer {
  int format;
  char path[kHostPathField];  // the host path of the name typed
};

// With the display suspended: "[SAVE]", the cut note, the format question,
// the file name, and for a file that is there already the question whether
// to replace it. True with the answer when there is a file to write; false
// when the user left a question, typed no name or said no, or when the
// name cannot be a file (then why is told, as tellNotSaved does). A page
// that cannot be saved is told so, RETURN awaited.
bool askSave(const SaveQuestion& q, SaveAnswer* a);
// A save that did not happen, with its reason; RETURN awaited.
void tellNotSaved(const char* reason);

// The decimal number at the start of an answer, as a format choice among
// count entries: out of range or no digits give 0.
int formatChoice(const char* answer, int count);
