// The save dialogs run with the display suspended: a document view's text
// is released and comes back at its place afterwards.
#include "tabiro/viewer/save_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/strings.h"
#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/text_code.h"
#include "tabiro/core/file_copy.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/view_seam.h"
#include "tabiro/viewer/view_table.h"
#include "tabiro/texts.h"

namespace {

// The name offered for a URL whose path ends in '/'.
const char kIndexName[] = "index.html";

void cannotSave() {
  putString(tabiroText(kCannotSaveText));
  char answer[kAnswerField] = "";
  editLineHere(answer, kAnswerCapacity, nullptr);
}

// The format's index, or -1 when ESC left the question.
int askFormat(const Document* doc) {
  int count = saveFormatCount(doc);
  if (count < 2) return 0;
  char number[16];
  for (int i = 0; i < count; ++i) {
    snprintf(number, sizeof number, "[%d] ", i);
    putString(number);
    putString(doc->saveFormats[i]);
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

void sayNotSaved(const char* reason) {
  char line[kAnswerField * 4];
  snprintf(line, sizeof line, tabiroText(kSaveFailedText), reason);
  putString(line);
  waitForReturn();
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

// The file name question, then the document's own save; a save that did
// not happen is told with its reason.
void askNameAndSave(Document* doc, int format) {
  char name[kHostPathField];
  defaultFileName(doc, name, sizeof name);
  putString(tabiroText(kNamePromptText));
  if (editLineHere(name, kNameCapacity, nullptr) != kEditTaken || !name[0]) return;
  putString("\r\n");
  char path[kHostPathField];
  if (hostSaveName(name, path, sizeof path) != 0) {
    sayNotSaved(errorReasonText(name[0] == '~' ? ENOENT : ENAMETOOLONG));
    return;
  }
  if (hostIsDirectory(path)) {
    sayNotSaved(errorReasonText(EISDIR));
    return;
  }
  if (!mayWrite(name, path)) return;
  int outcome = saveDocument(doc, path, format);
  if (outcome == kCopyDone) return;
  if (outcome == kCopyInterrupted) {
    sayNotSaved(tabiroText(kInterruptedText));
    return;
  }
  int problem = hostWriteProblem(path);
  sayNotSaved(errorReasonText(problem ? problem : EIO));
}

// format < 0: ask for it.
void runSaveDialog(Screen* screen, int format) {
  Document* doc = screenDocument(screen);
  if (!doc) return;
  suspendDisplay();
  if (saveFormatCount(doc) == 0) {
    cannotSave();
  } else {
    putString("[SAVE]\r\n");
    if (doc->bodyCut) putString(tabiroText(kCutSaveText));
    if (format < 0) format = askFormat(doc);
    if (format >= 0) askNameAndSave(doc, format);
  }
  resumeDisplay();
}

}  // namespace

void defaultFileName(const Document* doc, char* out, int size) {
  out[0] = '\0';
  if (!doc->url) return;
  UrlParts parts;
  splitUrl(doc->url, &parts);
  const char* source = doc->saveName;
  size_t length = 0;
  if (source) {
    length = strlen(source);
  } else if (parts.fileNameLength > 0) {
    source = parts.fileName;
    length = size_t(parts.fileNameLength);
  } else if (parts.pathLength > 0) {
    source = kIndexName;
    length = strlen(kIndexName);
  } else {
    return;
  }
  // One character past the bound is kept, so that the cut can see whether
  // the last one is whole.
  char name[kDefaultNameMax + 2];
  size_t keep = length < size_t(kDefaultNameMax) + 1 ? length : size_t(kDefaultNameMax) + 1;
  memcpy(name, source, keep);
  name[keep] = '\0';
  name[textCutLength(hostTextCode(), name, kDefaultNameMax)] = '\0';
  // The name is shown for editing and becomes a file: no control byte.
  char shown[kDefaultNameMax * 3 + 1];
  visibleText(name, shown, sizeof shown);
  size_t room = size_t(size) - 1 < size_t(kDefaultNameMax) ? size_t(size) - 1 : size_t(kDefaultNameMax);
  size_t cut = textCutLength(hostTextCode(), shown, room);
  memcpy(out, shown, cut);
  out[cut] = '\0';
}

int formatChoice(const char* answer, int count) {
  long value = strtol(answer, nullptr, 10);
  return value < 0 || value >= count ? 0 : int(value);
}

void saveDialog(Screen* screen) { runSaveDialog(screen, -1); }

// The text form: the rendering of an HTML page or of a text in another
// set than Shift_JIS, any other document as it is.
void saveTextDialog(Screen* screen) {
  Document* doc = screenDocument(screen);
  if (doc) runSaveDialog(screen, doc->kind == kHtmlDocument || doc->kind == kTextDocument ? 1 : 0);
}
