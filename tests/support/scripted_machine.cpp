// The scripted machine. Owns the key queue, the virtual terminal (libvterm,
// drawing ambiguous-width characters one cell wide as tmux does), the
// console filter in front of it, the test's ROM, port and work-area bytes
// and the interrupt log.
#include "support/scripted_machine.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>
#include <deque>
#include <map>

#include "platform/console_filter.h"
#include "platform/machine_calls.h"
#include "platform/text_code.h"
#include "platform/utf8.h"

namespace {

// The shift state travels with the press: it becomes the machine's shift state when a keyboard
// service reads the key, not when the test queues it.
struct ScriptedKey {
  uint8_t scan;
  uint16_t ch;
  uint8_t shift;
};

// Empty polls in a row after which a waiting loop is taken to be stuck.
const int kStuckPolls = 200000;

// One instance is made by the first newTerminal and reused by later tests, so whatever a test can
// change has to be reset on the next start.
struct Scripted {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  ConsoleFilter filter;
  int rows = 25;
  std::deque<ScriptedKey> keys;
  // Keyed by segment in the high half and offset in the low half, so 0060h:0010h is stored under
  // 0x00600010.
  std::map<uint32_t, uint8_t> bytes;
  std::map<uint16_t, uint8_t> ports;
  std::vector<InterruptCall> log;
  // console holds the text after line-end expansion but before the filter, terminal what the
  // filter passed on, and replies what libvterm sent back.
  std::string console, terminal, replies, title;
  bool altScreen = false;
  uint8_t shift = 0;
  int emptyPolls = 0;
  bool reportedStuck = false;
  bool lossScripted = false;  // once the keys run out the keyboard is gone
};

// Null until newTerminal has run. The accessors and script calls use it without a check, so a test
// must first call startScriptedMachine or startVirtualTerminal.
Scripted* gM = nullptr;

void onReply(const char* bytes, size_t count, void*) { gM->replies.append(bytes, count); }

// A title is appended rather than assigned, so one that arrives in several calls comes out whole;
// newTerminal empties it. Returning 1 tells libvterm the property was handled.
int onTermProp(VTermProp prop, VTermValue* value, void*) {
  if (prop == VTERM_PROP_ALTSCREEN) gM->altScreen = value->boolean;
  if (prop == VTERM_PROP_TITLE && value->string) gM->title += value->string;
  return 1;
}

// The initialiser goes by position: the fourth slot is libvterm's property callback, and the null
// slots are events the tests do not watch.
const VTermScreenCallbacks kScreenCallbacks = {nullptr, nullptr, nullptr, onTermProp, nullptr,
                                              nullptr, nullptr, nullptr};

// Works before the first start and when called twice, since the pointer is cleared after freeing.
// The screen belongs to the VTerm and goes with it, so it is not freed separately.
void freeTerminal() {
  if (gM && gM->vt) vterm_free(gM->vt);
  if (gM) gM->vt = nullptr;
}

void newTerminal(int rows) {
  if (!gM) gM = new Scripted;
  freeTerminal();
  gM->rows = rows;
  gM->vt = vterm_new(rows, kScreenColumns);
  vterm_set_utf8(gM->vt, 1);
  vterm_output_set_callback(gM->vt, onReply, nullptr);
  gM->screen = vterm_obtain_screen(gM->vt);
  vterm_screen_set_callbacks(gM->screen, &kScreenCallbacks, nullptr);
  // The reset runs with onTermProp already installed, so title and altScreen are cleared after it
  // and nothing it reports is taken for the program's doing.
  vterm_screen_reset(gM->screen, 1);
  gM->title.clear();
  gM->altScreen = false;
}

// The filter's output end. Any reply the terminal makes to these bytes reaches onReply while
// vterm_input_write is still running.
void toTerminal(void*, const char* bytes, size_t count) {
  gM->terminal.append(bytes, count);
  vterm_input_write(gM->vt, bytes, count);
}

// Standard output on a terminal is a DOS text stream: "\n" goes as CR LF.
void scriptedConsoleWrite(const char* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    // Each newline gets a CR of its own, even after one that is already there: "a\r\n" goes out as
    // "a\r\r\n".
    if (bytes[i] == '\n') text += '\r';
    text += bytes[i];
  }
  gM->console += text;
  filterWrite(&gM->filter, text.data(), text.size());
}

void writeText(const char* text) { scriptedConsoleWrite(text, strlen(text)); }

// Takes the next key, or counts an empty poll and returns false. The first 199999 empty polls in a
// row fail; the 200000th succeeds with a made-up RETURN, so a waiting loop can move on. Any real
// key starts the count again.
bool popKey(ScriptedKey* k) {
  if (!gM->keys.empty()) {
    *k = gM->keys.front();
    gM->keys.pop_front();
    gM->emptyPolls = 0;
    return true;
  }
  if (++gM->emptyPolls < kStuckPolls) return false;
  gM->emptyPolls = 0;
  // The test fails once per start, however many RETURNs follow; each further one takes another
  // 200000 empty polls.
  if (!gM->reportedStuck) ADD_FAILURE() << "the scripted keys ran out; answering RETURN";
  gM->reportedStuck = true;
  *k = {0x1C, 0x0D, 0};
  return true;
}

void cursor(int* column, int* row) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(gM->vt), &pos);
  *column = pos.col;
  *row = pos.row;
}

// BH tells whether a key came. On an empty poll AX keeps the caller's values, because
// scriptedInterrupt copied them in beforehand. Only the low byte of the character fits in AL,
// which is why scriptText queues a two-byte character as two keys here.
void pc98Keyboard(const Regs* in, Regs* out) {
  ScriptedKey k;
  if (in->ah() == kPc98ReadShift) return out->setAl(gM->shift);
  if (in->ah() != kPc98ReadKey) return;
  out->setBh(0);
  if (!popKey(&k)) return;
  out->setBh(1);
  out->setAh(k.scan);
  out->setAl(uint8_t(k.ch));
  gM->shift = k.shift;
}

// A clear carry means a key is waiting. Sensing leaves the key queued, and only the read service
// takes it, returning the whole character word in AX and the key number in BH.
void va88Keyboard(const Regs* in, Regs* out) {
  ScriptedKey k;
  if (in->ah() == kVa88SenseKey) {
    if (!gM->keys.empty()) return void(out->carry = false);
    out->carry = !popKey(&k);
    // popKey may have made up a RETURN here; it is put at the front of the queue so that the read
    // following this sense finds it.
    if (!out->carry) gM->keys.push_front(k);
  } else if (in->ah() == kVa88ReadKey && popKey(&k)) {
    out->ax = k.ch;
    out->setBh(k.scan);
    gM->shift = k.shift;
  } else if (in->ah() == kVa88ReadShift) {
    out->setAl(va88ShiftStatus(gM->shift));
  }
}

void va88Console(const Regs* in, Regs* out) {
  int column, row;
  // SI carries a full host pointer to NUL-terminated text, not a 16-bit offset.
  if (in->ah() == kVa88PutText) return writeText(reinterpret_cast<const char*>(in->si));
  if (in->ah() == kVa88SetCursor) {
    char move[32];
    // DL is the row and DH the column, both from 0, while the escape sequence takes row then
    // column from 1: DL=9, DH=4 gives ESC [10;5H. It goes out as ordinary console text, so the
    // filter sees it too.
    snprintf(move, sizeof move, "\x1b[%d;%dH", in->dl() + 1, in->dh() + 1);
    return writeText(move);
  }
  if (in->ah() != kVa88GetCursor && in->ah() != kVa88CursorReport) return;
  cursor(&column, &row);
  out->setDh(uint8_t(column));
  out->setDl(uint8_t(row));
}

void scriptedInterrupt(int number, const Regs* in, Regs* out) {
  *out = *in;
  // Logged before any handler runs, so calls that no branch below answers are in the log as well;
  // those return with the registers they came with.
  gM->log.push_back({number, *in});
  if (number == kPc98KeyboardInt) pc98Keyboard(in, out);
  else if (number == kVa88KeyboardInt) va88Keyboard(in, out);
  else if (number == kVa88ConsoleInt) va88Console(in, out);
  else if (number == kVa88FunctionKeyInt && in->ah() == kVa88KeyLine)
    writeText(in->al() == kVa88KeyLineShow   ? "\x1b[>1l"
              : in->al() == kVa88KeyLineHide ? "\x1b[>1h"
                                             : "");
}

// A byte set by the test wins, even over the live cursor. Otherwise the work area answers from the
// virtual screen, and any other address reads 0.
uint8_t scriptedPeek(uint16_t segment, uint16_t offset) {
  auto set = gM->bytes.find(uint32_t(segment) << 16 | offset);
  if (set != gM->bytes.end()) return set->second;
  if (segment != kWorkAreaSegment) return 0;
  int column, row;
  cursor(&column, &row);
  if (offset == kWorkCursorRow) return uint8_t(row);
  if (offset == kWorkCursorColumn) return uint8_t(column);
  // Taken from the filter's own state rather than from the height of the virtual terminal.
  if (offset == kWorkLastRow) return uint8_t(filterLastRow(&gM->filter));
  return 0;
}

uint8_t scriptedInPort(uint16_t port) {
  auto set = gM->ports.find(port);
  return set == gM->ports.end() ? 0 : set->second;
}

bool scriptedKeyboardLost() { return gM->lossScripted && gM->keys.empty(); }

const MachineOps kScripted = {scriptedInterrupt, scriptedPeek, scriptedInPort,
                              scriptedConsoleWrite, scriptedKeyboardLost};

std::string utf8(uint32_t cp) {
  char b[4];
  // utf8Encode writes no terminator, so the string is built from the length it returns.
  return std::string(b, size_t(utf8Encode(cp, b)));
}

// The key number of a typed ASCII character on the JIS layout (letters and
// digits, the keys the tests type); other characters come without one.
uint8_t asciiKey(char c) {
  // The index in this string is the key number, and \x01 holds the place of a key that types none
  // of these characters. So 'q' is at 16 (10h), 'x' at 42 (2Ah) and the space at 52 (34h). Adding
  // or dropping one character shifts every number after it.
  static const char kKeys[] = "\x01" "1234567890" "-^\\" "\x01\x01" "qwertyuiop@[" "\x01"
                              "asdfghjkl;:]" "zxcvbnm,./" "\x01" " ";
  char lower = (c >= 'A' && c <= 'Z') ? char(c + 0x20) : c;
  const char* at = strchr(kKeys + 1, lower);
  // strchr also finds the terminating NUL, so lower is tested to keep '\0' from getting a key
  // number.
  return at && lower ? uint8_t(at - kKeys) : 0xFF;
}

}  // namespace

void startScriptedMachine(uint8_t machineType, int rows) {
  // Must come first, because it creates gM, and the filter set up below sends its output to this
  // terminal.
  newTerminal(rows);
  gM->keys.clear();
  gM->bytes.clear();
  gM->ports.clear();
  gM->log.clear();
  gM->console.clear();
  gM->terminal.clear();
  gM->replies.clear();
  gM->shift = 0;
  gM->emptyPolls = 0;
  gM->reportedStuck = false;
  gM->lossScripted = false;
  filterInit(&gM->filter, TerminalCode::kUtf8, 1, rows, kScreenColumns, toTerminal, nullptr);
  setMachineType(machineType);
  useMachine(&kScripted);
}

// The recorded output and the log stay readable until the next start, but the terminal is gone, so
// screen and cursor calls must come before this.
void stopScriptedMachine() {
  useMachine(nullptr);
  setMachineType(kMachineDetect);
  freeTerminal();
}

void scriptKey(uint8_t scan, uint16_t ch, uint8_t shift) { gM->keys.push_back({scan, ch, shift}); }

void scriptText(const char* sjis) {
  // The family decides how pairs are queued, so the machine must be started before text is
  // scripted. The pair 82h A0h becomes one key 82A0h on the PC-88VA, and keys 82h and A0h
  // otherwise.
  bool family0 = machineFamily() == kFamilyPc88va;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(sjis); *p; ++p) {
    bool pair = textStepLength(TextCode::kShiftJis, reinterpret_cast<const char*>(p)) == 2;
    if (pair && family0) {
      scriptKey(0xFF, uint16_t(p[0] << 8 | p[1]), 0);
      ++p;
    } else if (pair) {
      scriptKey(0xFF, p[0], 0);
      scriptKey(0xFF, p[1], 0);
      ++p;
    } else {
      bool upper = *p >= 'A' && *p <= 'Z';
      // Only capital letters carry SHIFT: 'A' is queued as key 1Dh, character 41h, shift 01h.
      // Characters not in the key table, such as '!', get key number FFh and no shift.
      scriptKey(*p < 0x80 ? asciiKey(char(*p)) : 0xFF, *p, upper ? 0x01 : 0);
    }
  }
}

void scriptTerminalLoss() { gM->lossScripted = true; }

size_t scriptKeysLeft() { return gM->keys.size(); }

std::string screenCell(int column, int row) {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(gM->screen, VTermPos{row, column}, &cell)) return "";
  if (cell.chars[0] == uint32_t(-1)) return "";  // right half of a wide character
  // A cell nothing was written to reads as a blank, so it cannot be told from a written space.
  if (cell.chars[0] == 0) return " ";
  std::string s;
  // A cell may hold a base character followed by combining ones; the list ends at a zero or at the
  // array's limit.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) s += utf8(cell.chars[i]);
  return s;
}

CellLook screenLook(int column, int row) {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(gM->screen, VTermPos{row, column}, &cell)) return CellLook{false, false, false, -1};
  // 99 stands for a foreground given directly as RGB, which has no palette number. A position off
  // the screen gives the same look as a plain default cell.
  int colour = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? -1 : VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : 99;
  return CellLook{cell.attrs.bold != 0, cell.attrs.underline != 0, cell.attrs.reverse != 0, colour};
}

std::string screenRow(int row) {
  std::string s;
  // The right half of a wide character adds nothing, so positions in the result are not screen
  // columns.
  for (int column = 0; column < kScreenColumns; ++column) s += screenCell(column, row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void screenCursor(int* column, int* row) { cursor(column, row); }

const std::string& consoleOutput() { return gM->console; }
const std::string& terminalOutput() { return gM->terminal; }
const std::string& terminalReplies() { return gM->replies; }
const std::string& terminalTitle() { return gM->title; }
bool terminalAltScreen() { return gM->altScreen; }

// The title, the alternate-screen flag, the queued keys and the screen itself are kept.
void clearOutputs() {
  gM->console.clear();
  gM->terminal.clear();
  gM->replies.clear();
  gM->log.clear();
}

void scriptSetByte(uint16_t segment, uint16_t offset, uint8_t value) {
  gM->bytes[uint32_t(segment) << 16 | offset] = value;
}

void scriptSetPort(uint16_t port, uint8_t value) { gM->ports[port] = value; }

const std::vector<InterruptCall>& interruptLog() { return gM->log; }

void startVirtualTerminal(int rows) {
  newTerminal(rows);
  // newTerminal leaves replies alone, so those of an earlier test are dropped here.
  gM->replies.clear();
}

// Bypasses the filter and is not recorded in terminalOutput; replies are still collected.
void feedVirtualTerminal(const std::string& bytes) {
  vterm_input_write(gM->vt, bytes.data(), bytes.size());
}
