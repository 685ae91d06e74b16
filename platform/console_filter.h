// The console filter: everything the programs write to a terminal passes
// here. It writes the programs' text code in the terminal's: Shift_JIS as
// it is, converted to EUC-JP, or converted to UTF-8 keeping the 80-column
// model (wrap after column 79, double-width characters never split, two
// cells for every double-byte character even where the terminal draws it
// narrow); UTF-8 text passes through at its display width on a console as
// wide as the terminal. It passes only the console's own escape sequences
// and draws the function-key line. Redirected streams never reach it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kScreenColumns, kScreenColumnsMax
#include "platform/locale_code.h"
#include "platform/text_code.h"

using FilterSink = void (*)(void* context, const char* bytes, size_t count);

// The console's own sequences are short (a cursor position, an attribute
// list); a longer one is none of them and is dropped whole.
enum : int { kFilterSeqMax = 40 };

// One terminal's filter. A plain record so tests can own one.
struct ConsoleFilter {
  TextCode code;  // the code of what the programs write
  // How the terminal is: its code, the cells it gives an East Asian
  // ambiguous-width character (1 or 2), its size, and the widest console
  // kept on it (80 for Shift_JIS text, the old console's; a UTF-8 text's
  // console is as wide as the terminal up to kScreenColumnsMax or the
  // user's setting).
  TerminalCode terminal;
  int ambiguousWidth;
  int rows, columns;
  int columnsCap;
  // The tracked console: cursor, function-key line.
  int column, row;
  bool functionKeyLine, cursorHidden;
  // Writes passed so far (a cursor report asked for before the last one is
  // stale, since that write may have moved the cursor) and absolute cursor
  // placements (after one the model is right whatever a child wrote).
  unsigned long writes, placements;
  char attributes[kFilterSeqMax];  // the character attributes in force, "0;7"
  // Input held between writes: the start of a character, an escape sequence.
  int state;
  uint8_t pending[kTextCharMax];
  int pendingLength;
  char seq[kFilterSeqMax];
  int seqLength;
  // Output gathered and handed to the sink in one go per write.
  FilterSink sink;
  void* sinkContext;
  char out[2048];
  size_t outLength;
};

// The filter of text in the host's code for a terminal of that code.
void filterInit(ConsoleFilter* f, TerminalCode terminal, int ambiguousWidth, int rows, int columns,
                FilterSink sink, void* sinkContext);
// Filters count bytes of console output and hands the result to the sink.
void filterWrite(ConsoleFilter* f, const char* bytes, size_t count);
// The terminal changed size: the model follows and the key line is redrawn.
void filterResize(ConsoleFilter* f, int rows, int columns);
// Where the terminal says the cursor is (after a child wrote to it).
void filterSetCursor(ConsoleFilter* f, int column, int row);
// The last row of the scroll region (0-based): above the key line when shown.
int filterLastRow(const ConsoleFilter* f);
// The console's columns: the terminal's, at least kConsoleColumnsMin and
// at most the cap (80 for Shift_JIS text); text wraps after the last.
int filterColumns(const ConsoleFilter* f);
// The widest console the user wants (a setting); 0 or less keeps the
// code's own cap. A Shift_JIS console stays at 80 at most.
void filterCapColumns(ConsoleFilter* f, int columns);
// Ends a drop in progress and shows the cursor: before the terminal is
// handed over or given back.
void filterReset(ConsoleFilter* f);

// The programs' mains call this first, after useLocaleTextCode: standard
// output and standard error that are terminals then pass the filter (a
// no-op otherwise). The terminal's encoding comes from the locale;
// TABIRO_AMBIGUOUS_WIDTH (1 or 2) gives the ambiguous width, else 1 until
// terminalOpen measures it.
void installConsoleFilter();
// The filter of this process's terminal, or null when none is installed.
ConsoleFilter* hostConsoleFilter();
// The columns of this process's console: the filter's, else 80.
int hostConsoleColumns();
// How the terminal draws ambiguous characters, once measured: the model's
// and the host's (setHostAmbiguousWide) alike.
void filterSetAmbiguousWidth(ConsoleFilter* f, int cells);
