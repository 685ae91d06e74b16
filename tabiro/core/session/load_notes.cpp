// The notes of a load, each cut to what the bottom line holds.
#include "tabiro/core/session/load_notes.h"

#include <cstdio>

#include "common/bytes.h"
#include "common/url_forms.h"
#include "common/visible_text.h"
#include "platform/bounded.h"
#include "platform/text_code.h"
#include "tabiro/core/base/document_record.h"
#include "tabiro/core/fetch/cache_client.h"
#include "tabiro/core/fetch/fetch_notes.h"
#include "tabiro/core/fetch/retrieval.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/view_table.h"

namespace {

// Fragment names are cut to what the bottom line holds beside the note.
constexpr size_t kNoteFragmentMax = 40;
// So is a scheme retrieval does not read.
constexpr size_t kNoteSchemeMax = 24;

// A URL retrieval never reads (mailto:, javascript:, ftp: without a
// proxy...) leaves the page on display and says so, naming its scheme.
void noteSchemeNotFetched(const char* url) {
  size_t length = urlSchemeLength(url);
  char scheme[kNoteSchemeMax * 3 + 1];
  boundedCopy(scheme, length + 1 < sizeof scheme ? length + 1 : sizeof scheme, length ? url : "?");
  for (char* c = scheme; *c; ++c) *c = asciiLower(*c);
  char shown[kNoteSchemeMax * 4 + 1];
  visibleText(scheme, shown, sizeof shown);
  shown[textCutLength(hostTextCode(), shown, kNoteSchemeMax)] = '\0';
  char note[sizeof shown + 64];
  snprintf(note, sizeof note, tabiroText(kSchemeNotFetchedText), shown);
  showBottomNote(note);
}

// A page with a text on display, under which a note can stand.
bool showsText(const Document* doc) {
  if (doc->kind == kTextDocument) return true;
  return doc->kind == kHtmlDocument && doc->preparationFailure == nullptr;
}

}  // namespace

bool refusedScheme(const char* url) {
  if (retrievesScheme(url) || screenCount() == 0 || !currentView()) return false;
  noteSchemeNotFetched(url);
  return true;
}

void noteUnknownFragment(const char* fragment) {
  char shown[kNoteFragmentMax + 1];
  char name[kNoteFragmentMax * 3 + 1];
  boundedCopy(name, sizeof name, fragment);
  readableUrl(name, shown, sizeof shown);
  shown[textCutLength(hostTextCode(), shown, kNoteFragmentMax)] = '\0';
  char note[kNoteFragmentMax + 64];
  snprintf(note, sizeof note, tabiroText(kNoAnchorText), shown);
  showBottomNote(note);
}

void showLoadNote(const Document* doc, bool fragmentFound, const char* hash) {
  if (doc->bodyCut) {
    showBottomNote(tabiroText(kBodyCutText));
  } else if (!fragmentFound && doc->kind != kMessageDocument) {
    noteUnknownFragment(hash + 1);
  } else if (showsText(doc)) {
    const char* note = takeCacheNotice();
    if (!note) note = takeFetchNotice();
    if (note) showBottomNote(note);
  }
}

void noteFetchStopped() { showBottomNote(tabiroText(kFetchStoppedText)); }
void noteNoMoreScreens() { showBottomNote(tabiroText(kNoMoreScreensText)); }
