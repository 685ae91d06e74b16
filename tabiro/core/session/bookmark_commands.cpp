// The bookmark commands and their notes: what stands in the way of the
// user's data is said on the bottom line.
#include "tabiro/core/session/bookmark_commands.h"

#include <cstdio>

#include "platform/limits.h"
#include "platform/text_code.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/base/data_folder.h"
#include "tabiro/core/page/fixed_pages.h"
#include "tabiro/core/session/bookmarks.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"

namespace {

// A note of text with what stands in the way of the user's data, cut to
// the bottom line.
void noteDataProblem(TabiroText text, const DataProblem& why) {
  char reason[kRowTextField];
  dataProblemText(why, reason, sizeof reason);
  char note[2 * kRowTextField];
  snprintf(note, sizeof note, tabiroText(text), reason);
  note[hostColumnsCut(note, screenTextColumns())] = '\0';
  showBottomNote(note);
}

}  // namespace

void addBookmarkHere(Screen* s) {
  DataProblem why;
  if (addBookmark(s->document, &why) == 0) {
    showBottomNote(tabiroText(kBookmarkAddedText));
    return;
  }
  noteDataProblem(kBookmarkFailedText, why);
}

void showBookmarks(Screen* s) {
  DataProblem why;
  const char* url = bookmarkUrl(&why);
  loadUrl(s, url, 0);
  if (why.folder != kFolderPrivate || why.file) noteDataProblem(kBookmarkNotShownText, why);
}
