// The fetch program's notes, told once a run.
#include "tabiro/core/fetch/fetch_notes.h"

#include <cstdio>

#include "common/installed.h"
#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/core/fetch/netgrab_reports.h"
#include "tabiro/texts.h"

void keepFetchNote() {
  FetchNotes& notes = currentFetchNotes();
  if (notes.said || notes.text[0]) return;
  char reason[kReasonField];
  readFetchNote(reason, sizeof reason);
  if (!reason[0]) return;
  snprintf(notes.text, sizeof notes.text, tabiroText(kCookieNoteText), reason);
  notes.text[textCutLength(hostTextCode(), notes.text, sizeof notes.text - 1)] = '\0';
}

const char* takeFetchNotice() {
  FetchNotes& notes = currentFetchNotes();
  if (notes.said || !notes.text[0]) return nullptr;
  notes.said = true;
  return notes.text;
}

namespace {

// Named for the record it is part of: that is what a caller has not
// installed.
Installed<FetchNotes> gNotes("browser record");

}  // namespace

FetchNotes* useFetchNotes(FetchNotes* part) { return gNotes.install(part); }
FetchNotes& currentFetchNotes() { return gNotes.get(); }
