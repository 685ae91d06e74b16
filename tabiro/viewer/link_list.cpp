// Reading the fragment list.
#include "tabiro/viewer/link_list.h"

#include <cstdlib>

#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/viewer/page.h"

char* linkFragment(const Page& page, long n) {
  const char* path = page.fragmentListPath;
  if (page.kind != kHtmlPage || n < 0 || !path || !path[0]) return nullptr;
  TextStream* in = textOpenOwnFile(path);  // a work file, kept maybe for Back
  if (in == nullptr) return nullptr;
  char* found = nullptr;
  size_t length = 0;
  // Reads from the top, so n = 2 takes three lines and keeps only the third; a shorter list leaves
  // found null.
  for (long i = 0; i <= n; ++i) {
    char* line = textReadLine(in, &length);
    if (line == nullptr) break;
    // An empty line still counts as its link's place. The copy is needed because callers release
    // it with hostFree, the line with free.
    if (i == n && length > 0) found = hostStrndup(line, length);
    free(line);
  }
  textClose(in);
  return found;
}
