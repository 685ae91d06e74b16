// The search commands of the document views: the "検索>" prompt on the
// bottom line, the next and the previous match, wrapping at either end,
// the match's row brought to the top and the match in reverse video.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tabiro/viewer/text_search.h"

// The viewer's state record holds the one in use (viewer_state.h).
struct SearchState {
  char typed[kSearchField];  // the text searched for last, as typed
  SearchPattern pattern;
  bool ready;              // pattern holds typed
  bool found;              // the last search found foundOffset
  size_t foundOffset;      // from the text start
};

SearchState& currentSearch();

// The bytes the prompt's edit takes, its terminator included: the bottom
// row's columns after the prompt on a console of 80 columns or wider, in
// the host's code (textFieldBytes).
int searchFieldBytes();

// Carries out Search, SearchNext or SearchPrevious on the text on display;
// false for any other command.
bool runSearchCommand(int16_t command);
