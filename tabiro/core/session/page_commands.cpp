// Going to a page by command: a typed URL, the fixed pages, a page's
// source made as a page of its own.
#include "tabiro/core/session/page_commands.h"

#include <cstring>

#include "common/url_forms.h"
#include "platform/bounded.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/page/view_source.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"

namespace {

const char kUrlPrompt[] = "URL>";

}  // namespace

void promptForUrl(Screen* screen) {
  if (!screen) return;
  char line[kUrlLineSize];
  const char* current = screen->item ? screen->item->url : "";
  boundedCopy(line, kUrlLineSize - 1, current);
  KeyEvent final = {};
  if (askOnBottomLine(kUrlPrompt, line, kUrlLineSize - 1, &final) != kEditTaken || !line[0]) return;
  bool newScreen = (final.shift & kModifierMask) == kShiftBit;
  // The page already on screen: loading it again would only add a history entry.
  if (!newScreen && strcmp(line, current) == 0) return;
  char* url = typedUrlFrom(line);
  if (!url) return;
  if (newScreen)
    openScreenWithUrl(url, 0);
  else
    loadUrl(screen, url, 0);
  hostFree(url);
}

void goHome(Screen* s) { loadUrl(s, homeUrl(), 0); }
void showHelp(Screen* s) { loadUrl(s, helpUrl(), 0); }

void showPageSource(Screen* s) {
  const Document* page = s->document;
  bool hasSource = page && page->url && !isViewSourceUrl(page->url);
  char* url = hasSource ? viewSourceUrlOf(page->url) : nullptr;
  Document* source = url ? sourceDocument(page, url) : nullptr;
  if (source)
    showMadeDocument(s, url, source);
  else
    showBottomNote(tabiroText(kNoSourceText));
  hostFree(url);
}
