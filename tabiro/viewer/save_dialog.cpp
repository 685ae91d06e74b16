// The save dialog. It runs with the display suspended: a document view's
// text is released and comes back at its place afterwards.
#include "tabiro/viewer/save_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/strings.h"
#include "platform/env.h"
#include "platform/file.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"

namespace {

int formatCount(const SaveQuestion& q) {
  int n = 0;
  if (q.formats != nullptr)
    while (q.formats[n] != nullptr) ++n;
  return n;
}

void cannotSave() {
  putString(tabiroText(kCannotSaveText));
  char answer[kAnswerField] = "";
  editLineHere(answer, kAnswerCapacity, nullptr);
}

// The format's index, or -1 when ESC left the question.
int askFormat(const SaveQuestion& q) {
  int count = formatCount(q);
  if (count < 2) return 0;
  char number[16];
  for (int i = 0; i < count; ++i) {
    snprintf(number, sizeof number, "[%d] ", i);
    putString(number);
    putString(q.formats[i]);
    if (i == 0) putString(tabiroText(kDefaultMarkText));
    putString("\r\n");
  }
  putString(tabiroText(kFormatPromptText));
  char answer[kAnswerField] = "";
  if (editLineHere(answer, kAnswerCapacity, nullptr) != kEditTaken) return -1;
  putString("\r\n");
  return formatChoice(answer, count);
}

// RETURN after a line the user must read.
void waitForReturn() {
  putString(tabiroText(kPressReturnText));
  char answer[kAnswerField] = "";
  editLineHere(answer, kAnswerCapacity, nullptr);
  putString("\r\n");
}

// A file that is there already is replaced only when the user says so.
bool mayWrite(const char* typed, const char* path) {
  if (!hostFileExists(path)) return true;
  char question[kNameCapacity + kAnswerField * 2];
  snprintf(question, sizeof question, tabiroText(kOverwriteText), typed);
  putString("\r\n");
  putString(question);
  char answer[kAnswerField] = "";
  bool taken = editLineHere(answer, kAnswerCapacity, nullptr) == kEditTaken;
  putString("\r\n");
  return taken && (answer[0] == 'y' || answer[0] == 'Y');
}

// The file name question; true with a path that may be written.
bool askName(const SaveQuestion& q, int format, char* path, size_t size) {
  char name[kHostPathField];
  const char* offered = format > 0 && q.unpackedName ? q.unpackedName : q.defaultName;
  boundedCopy(name, sizeof name, offered ? offered : "");
  putString(tabiroText(kNamePromptText));
  if (editLineHere(name, kNameCapacity, nullptr) != kEditTaken || !name[0]) return false;
  putString("\r\n");
  if (hostSaveName(name, path, size) != 0) {
    tellNotSaved(errorReasonText(name[0] == '~' ? ENOENT : ENAMETOOLONG));
    return false;
  }
  if (hostIsDirectory(path)) {
    tellNotSaved(errorReasonText(EISDIR));
    return false;
  }
  return mayWrite(name, path);
}

}  // namespace

bool askSave(const SaveQuestion& q, SaveAnswer* a) {
  if (formatCount(q) == 0) {
    cannotSave();
    return false;
  }
  putString("[SAVE]\r\n");
  if (q.bodyCut) putString(tabiroText(kCutSaveText));
  a->format = q.format < 0 ? askFormat(q) : q.format;
  return a->format >= 0 && askName(q, a->format, a->path, sizeof a->path);
}

void tellNotSaved(const char* reason) {
  char line[kAnswerField * 4];
  snprintf(line, sizeof line, tabiroText(kSaveFailedText), reason);
  putString(line);
  waitForReturn();
}

int formatChoice(const char* answer, int count) {
  long value = strtol(answer, nullptr, 10);
  return value < 0 || value >= count ? 0 : int(value);
}
