// The named user commands and the key bindings that the definition file's
// code 1 lines make. No key is bound in the code.
#pragma once
#include <cstdint>

enum CommandId : int16_t {
  kCmdNone = -1,
  kCmdBack = 0,
  kCmdBackFast = 1,
  kCmdForth = 2,
  kCmdForthFast = 3,
  kCmdTop = 4,
  kCmdBottom = 5,
  kCmdSaveSrc = 6,
  kCmdSaveText = 7,
  kCmdShell = 8,
  kCmdGoPreviousPage = 9,
  kCmdGoNextPage = 10,
  kCmdAddBookmark = 11,
  kCmdShowBookmark = 12,
  kCmdGoHome = 13,
  kCmdJump = 14,
  kCmdReload = 15,
  kCmdReloadWithoutProxyCache = 16,
  kCmdHelp = 17,
  kCmdQuit = 18,
  kCmdCloseScreen = 19,
  kCmdRotateScreen = 20,
  kCmdExecExternalViewer = 21,
  // Beyond the old table: moving inside the page and about it.
  kCmdSearch = 22,
  kCmdSearchNext = 23,
  kCmdSearchPrevious = 24,
  kCmdPageInfo = 25,
  kCmdRedraw = 26,
  // The page's forms.
  kCmdFormField = 27,
  // Lists over the page, the page's source, and the job stopped.
  kCmdHistoryList = 28,
  kCmdLinkList = 29,
  kCmdViewSource = 30,
  kCmdScreenList = 31,
  kCmdSuspend = 32,
  kCommandCount  // one past the last id
};

// Who carries a command out: the document views (moving through the
// text, the viewer menu, search) or the core, whose handler table must
// then hold exactly one row for it.
enum CommandPlace : uint8_t { kInView, kInCore };

struct CommandRow {
  CommandId id;
  const char* name;     // as binding lines write it
  const char* oldName;  // an older spelling taken too, or null
  CommandPlace place;
};

// The one table of commands, row i for id i.
inline constexpr CommandRow kCommandRows[] = {
    {kCmdBack, "Back", nullptr, kInView},
    {kCmdBackFast, "BackFast", nullptr, kInView},
    {kCmdForth, "Forth", nullptr, kInView},
    {kCmdForthFast, "ForthFast", nullptr, kInView},
    {kCmdTop, "Top", nullptr, kInView},
    {kCmdBottom, "Bottom", nullptr, kInView},
    {kCmdSaveSrc, "SaveSrc", nullptr, kInCore},
    {kCmdSaveText, "SaveText", nullptr, kInCore},
    {kCmdShell, "Shell", nullptr, kInCore},
    {kCmdGoPreviousPage, "GoPreviousPage", nullptr, kInCore},
    {kCmdGoNextPage, "GoNextPage", nullptr, kInCore},
    {kCmdAddBookmark, "AddBookmark", nullptr, kInCore},
    {kCmdShowBookmark, "ShowBookmark", nullptr, kInCore},
    {kCmdGoHome, "GoHome", nullptr, kInCore},
    {kCmdJump, "Jump", "Jamp", kInCore},
    {kCmdReload, "Reload", nullptr, kInCore},
    {kCmdReloadWithoutProxyCache, "ReloadWithoutProxyCache", nullptr, kInCore},
    {kCmdHelp, "Help", nullptr, kInCore},
    {kCmdQuit, "Quit", nullptr, kInCore},
    {kCmdCloseScreen, "CloseScreen", nullptr, kInCore},
    {kCmdRotateScreen, "RotateScreen", nullptr, kInCore},
    {kCmdExecExternalViewer, "ExecExternalViewer", nullptr, kInView},
    {kCmdSearch, "Search", nullptr, kInView},
    {kCmdSearchNext, "SearchNext", nullptr, kInView},
    {kCmdSearchPrevious, "SearchPrevious", nullptr, kInView},
    {kCmdPageInfo, "PageInfo", nullptr, kInCore},
    {kCmdRedraw, "Redraw", nullptr, kInCore},
    {kCmdFormField, "FormField", nullptr, kInCore},
    {kCmdHistoryList, "HistoryList", nullptr, kInCore},
    {kCmdLinkList, "LinkList", nullptr, kInCore},
    {kCmdViewSource, "ViewSource", nullptr, kInCore},
    {kCmdScreenList, "ScreenList", nullptr, kInCore},
    {kCmdSuspend, "Suspend", nullptr, kInCore},
};

constexpr bool rowsFollowIds() {
  int i = 0;
  for (const CommandRow& row : kCommandRows)
    if (row.id != i++ || !row.name) return false;
  return i == kCommandCount;
}
static_assert(rowsFollowIds(), "one named row per command id, in id order");

// The old program's binding table held 40 entries, which the shipped file
// nearly filled before the newer commands came. 128 leaves room for every
// command on a few keys each; a file written for the old bound loads as it
// did. The bound lives here alone.
enum { kMaxBindings = 128 };

struct KeyBinding {
  uint8_t key;        // key number
  uint8_t modifiers;  // 01h SHIFT, 08h GRPH, 10h CTRL
  int16_t command;
};

// The bindings of one run, in the order the lines came.
struct KeyBindings {
  KeyBinding entries[kMaxBindings];
  int count;
};

// Makes b (or none, with null) the table the calls below use; returns the
// one it replaces. The core's browser record installs its own; a test
// installs a fresh one. Using bindings before any is installed is a fault
// of the program: it stops with a message.
KeyBindings* useKeyBindings(KeyBindings* b);
KeyBindings& keyBindings();

// The id of the command named exactly name (or its old spelling), or -1.
int16_t commandIdForName(const char* name);

// Special setting 1: "[\@^]*[KEY] Command". 0, or -1 on a bad line.
int addBindingLine(const char* value);
// The same line of the user's own file: it replaces the key's binding
// (the first one for it, the one that is found), else it is added.
int rebindLine(const char* value);
// Appends; a binding past kMaxBindings is dropped without a word.
void addBinding(uint8_t key, uint8_t modifiers, int16_t command);
// The command of the first binding for key whose modifiers equal
// shift & 19h exactly, or -1.
int16_t commandForKey(uint8_t key, uint16_t shift);

int bindingCount();
const KeyBinding* bindingTable();
