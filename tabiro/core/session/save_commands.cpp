// Saving the screen's document. The dialog and the copy run with the
// display suspended, so what either prints stays until the page is back.
#include "tabiro/core/session/save_commands.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "common/url_split.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/text_code.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/document_saving.h"
#include "tabiro/core/base/file_copy.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/save_dialog.h"
#include "tabiro/viewer/view_table.h"

namespace {

// The name offered for a URL whose path ends in '/'.
const char kIndexName[] = "index.html";

// A copy that did not finish is told with its reason.
void tellOutcome(int outcome, const char* path) {
  if (outcome == kCopyDone) return;
  if (outcome == kCopyInterrupted) return tellNotSaved(tabiroText(kInterruptedText));
  int problem = hostWriteProblem(path);
  tellNotSaved(errorReasonText(problem ? problem : EIO));
}

// format < 0: asked for.
void runSaveDialog(Screen* screen, int format) {
  Document* doc = screenDocument(screen);
  if (!doc) return;
  char name[kHostPathField], unpacked[kHostPathField];
  defaultFileName(doc, name, sizeof name);
  unpackedFileName(doc, name, unpacked, sizeof unpacked);
  SaveQuestion q{doc->saveFormats, format, doc->bodyCut, name, doc->packedPath[0] ? unpacked : nullptr};
  suspendDisplay();
  SaveAnswer answer;
  if (askSave(q, &answer)) tellOutcome(saveDocument(doc, answer.path, answer.format), answer.path);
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

void unpackedFileName(const Document* doc, const char* name, char* out, int size) {
  boundedCopy(out, size_t(size), name);
  size_t n = strlen(out);
  if (doc->packedPath[0] && n > 3 && strcasecmp(out + n - 3, ".gz") == 0) out[n - 3] = '\0';
}

void saveDialog(Screen* screen) { runSaveDialog(screen, -1); }

// The text form: the rendering of an HTML page or of a text in another
// set than Shift_JIS, any other document as it is.
void saveTextDialog(Screen* screen) {
  Document* doc = screenDocument(screen);
  if (doc) runSaveDialog(screen, doc->kind == kHtmlDocument || doc->kind == kTextDocument ? 1 : 0);
}
