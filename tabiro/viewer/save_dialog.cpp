// The save dialogs run with the display suspended: a document view's text
// is released and comes back at its place afterwards.
#include "tabiro/viewer/save_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/strings.h"
#include "common/url_split.h"
#include "common/visible_text.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/view_seam.h"
#include "tabiro/texts.h"

namespace {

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

// The file name question; the document's own save does the copy, and its
// result is not reported.
void askNameAndSave(Document* doc, int format) {
  char name[kPathField];
  defaultFileName(doc, name, sizeof name);
  putString(tabiroText(kNamePromptText));
  if (editLineHere(name, kNameCapacity, nullptr) != kEditTaken) return;
  if (name[0]) saveDocument(doc, name, format);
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
  int keep = parts.fileNameLength < kDefaultNameMax ? parts.fileNameLength : kDefaultNameMax;
  char name[kDefaultNameMax + 1];
  memcpy(name, parts.fileName, size_t(keep));
  name[keep] = '\0';
  // The name is shown for editing and becomes a file: no control byte.
  visibleText(name, out, size_t(size < kDefaultNameMax + 1 ? size : kDefaultNameMax + 1));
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
