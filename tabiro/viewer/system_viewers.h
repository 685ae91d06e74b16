// The viewers the menu offers beyond the definition file's: a shipped
// viewer whose program this machine lacks is marked, and when a type has
// no viewer of the definition file that can run, the mailcap entries for
// it fill the free numbers. Also the mailcap command lines as the command
// processor gets them.
#pragma once
#include <cstddef>

#include "tabiro/config/mailcap.h"
#include "tabiro/config/media_types.h"

struct Page;

// The program a viewer command starts with is one the shell can run: a
// built-in, a name on PATH, or an executable path. A command that starts
// with anything else (a quote, an assignment, a parenthesis) is taken as
// runnable. The program's name goes to missing (size bytes) when it is not.
bool commandProgramFound(const char* command, char* missing, size_t size);

// A mailcap command for the command processor: %s is the file, %t the
// bare type, %{name} that parameter of the Content-Type, each one shell
// word whatever quotes of the command it stands in, so no byte of them
// is shell syntax; "\x" is x as it is; %% is "%". The command runs in a
// subshell: with no %s the file is its standard input; with output (not
// null) its standard output goes there. False, out "", when it does not
// fit in size or holds a code not given here (%n, %F).
bool expandMailcapCommand(const char* command, const char* file, const char* contentType,
                          const char* output, char* out, size_t size);
// A test= command the same way, with nothing in, its output and errors dropped.
bool expandMailcapTest(const char* test, const char* file, const char* contentType, char* out,
                       size_t size);

// What each number of the menu runs.
enum class ChoiceKind { kNone, kShipped, kSystem };
struct MenuChoice {
  ChoiceKind kind;
  bool missing;           // kShipped: its program is not on this machine
  char program[64];       // the missing program's name
  int entry;              // kSystem: which of MenuChoices::entries
};
struct MenuChoices {
  MenuChoice slot[kViewerSlots + 1];  // 1 to kViewerSlots
  MailcapEntry entries[kViewerSlots];
  int entryCount;
};

// The choices of the page's menu. The mailcap entries' tests run here
// (through run, which gives a command line's exit status, -1 when it did
// not run), once for each entry that could take a free number.
void menuChoices(const Page& page, int (*run)(const char* line), MenuChoices* out);
