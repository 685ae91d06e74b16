// The console filter: everything the programs write to a terminal passes
// here. It converts Shift_JIS to the terminal's encoding, keeps the
// 80-column model (wrap after column 79, double-width characters never
// split, two cells for every double-byte character even where the terminal
// draws it narrow), passes only the console's own escape sequences and
// draws the function-key line. Redirected streams never reach it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/limits.h"  // kScreenColumns
#include "platform/text_code.h"

using FilterSink = void (*)(void* context, const char* bytes, size_t count);

// The console's own sequences are short (a cursor position, an attribute
// list); a longer one is none of them and is dropped whole.
enum : int { kFilterSeqMax = 40 };

// One terminal's filter. A plain record so tests can own one.
struct ConsoleFilter {
  TextCode code;  // the code of what the programs write
  // How the terminal is: UTF-8 (else Shift_JIS passes as it is), the cells
  // it gives an East Asian ambiguous-width character (1 or 2), its size.
  bool utf8;
  int ambiguousWidth;
  int rows, columns;
  // The tracked console: cursor, function-key line.
  int column, row;
  bool functionKeyLine, cursorHidden;
  // Writes passed so far (a cursor report asked for before the last one is
  // stale, since that write may have moved the cursor) and absolute cursor
  // placements (after one the model is right whatever a child wrote).
  unsigned long writes, placements;
  char attributes[kFilterSeqMax];  // the character attributes in force, "0;7"
  // Input held between writes: a lead byte, an escape sequence.
  int state;
  uint8_t lead;
  char seq[kFilterSeqMax];
  int seqLength;
  // Output gathered and handed to the sink in one go per write.
  FilterSink sink;
  void* sinkContext;
  char out[2048];
  size_t outLength;
};

void filterInit(ConsoleFilter* f, bool utf8, int ambiguousWidth, int rows, int columns,
                FilterSink sink, void* sinkContext);
// Filters count bytes of console output and hands the result to the sink.
void filterWrite(ConsoleFilter* f, const char* bytes, size_t count);
// The terminal changed size: the model follows and the key line is redrawn.
void filterResize(ConsoleFilter* f, int rows, int columns);
// Where the terminal says the cursor is (after a child wrote to it).
void filterSetCursor(ConsoleFilter* f, int column, int row);
// The last row of the scroll region (0-based): above the key line when shown.
int filterLastRow(const ConsoleFilter* f);
// The console's columns: 80, or a narrower terminal's (at least
// kConsoleColumnsMin); text wraps after the last of them.
int filterColumns(const ConsoleFilter* f);
// Ends a drop in progress and shows the cursor: before the terminal is
// handed over or given back.
void filterReset(ConsoleFilter* f);

// The programs' mains call this first: standard output and standard error
// that are terminals then pass the filter (a no-op otherwise). The
// terminal's encoding comes from the locale; TABIRO_AMBIGUOUS_WIDTH (1 or
// 2) gives the ambiguous width, else 1 until terminalOpen measures it.
void installConsoleFilter();
// The filter of this process's terminal, or null when none is installed.
ConsoleFilter* hostConsoleFilter();
// The columns of this process's console: the filter's, else 80.
int hostConsoleColumns();
