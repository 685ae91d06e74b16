// What the fetch program said it fetched without (a cookie jar it could
// not use): every fetch says it again, the user is told once a run.
#pragma once

// The browser record holds the one in use.
struct FetchNotes {
  char text[256];  // the note waiting for a page to stand on, "" for none
  bool said;
};
// The part of the browser record in use, installed by useBrowser (null:
// none); returns the one it replaces.
FetchNotes* useFetchNotes(FetchNotes* part);
FetchNotes& currentFetchNotes();
// netgrab's note of the fetch just run, kept for a page to show when none
// was shown this run: the text row with the note's reason after it.
void keepFetchNote();
// The note once, when one waits and none was shown before; null else.
const char* takeFetchNotice();
