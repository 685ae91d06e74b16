// The host keyboard and console services. Owns: the BIOS register
// conventions of both machine lines over the one terminal key source, the
// split of a Shift_JIS pair into two 8-bit key codes for interrupt 18h,
// and the flush of console output before every key poll.
#include "platform/host_keyboard.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/console_filter.h"
#include "platform/machine_calls.h"
#include "platform/text_code.h"
#include "platform/terminal.h"
#include "platform/textstream.h"

namespace {

// What the keyboard services keep between calls during a run.
struct KeyboardState {
  HostKey ahead;   // a key polled but not yet read (82h service 01h)
  bool haveAhead;
  // The bytes of a character after its first, for the next reads.
  uint8_t rest[kTextCharMax - 1];
  int restCount, restAt;
  uint8_t shift;   // shift state of the last key read
};

// The host machine's one keyboard; the scripted machine of the tests
// replaces the services, and with them this state.
KeyboardState gKeyboard = {};

void flushConsole() {
  textFlush(textStdout());
  textFlush(textStderr());
}

bool nextKey(HostKey* key) {
  if (gKeyboard.haveAhead) {
    *key = gKeyboard.ahead;
    gKeyboard.haveAhead = false;
    return true;
  }
  flushConsole();
  return terminalPollKey(key);
}

// A character of several bytes is read one byte a call, as a front-end
// processor typed it: the first now, the rest kept. The PC-88VA's word
// takes a Shift_JIS pair whole.
void splitCharacter(HostKey* k, bool pairWhole) {
  if (k->ch <= 0xFF || (pairWhole && k->ch <= 0xFFFF && hostTextCode() == TextCode::kShiftJis)) return;
  uint8_t bytes[4];
  int n = 0;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (n || (k->ch >> shift) & 0xFF) bytes[n++] = uint8_t(k->ch >> shift);
  k->ch = bytes[0];
  gKeyboard.restCount = n - 1;
  gKeyboard.restAt = 0;
  for (int i = 1; i < n; ++i) gKeyboard.rest[i - 1] = bytes[i];
}

bool restOfCharacter(HostKey* k) {
  if (gKeyboard.restAt >= gKeyboard.restCount) return false;
  *k = {kTextScan, 0, gKeyboard.rest[gKeyboard.restAt++]};
  return true;
}

// 18h/05h: BH = 1 with AH = scan code and AL = character, or BH = 0.
void pc98ReadKey(Regs* out) {
  HostKey k = {};
  out->setBh(0);
  if (!restOfCharacter(&k)) {
    if (!nextKey(&k)) return;
    splitCharacter(&k, false);
  }
  out->setBh(1);
  out->setAh(k.scan);
  out->setAl(uint8_t(k.ch));
  gKeyboard.shift = k.shift;
}

bool pc98Keyboard(const Regs* in, Regs* out) {
  if (in->ah() == kPc98ReadKey) pc98ReadKey(out);
  else if (in->ah() == kPc98ReadShift) out->setAl(gKeyboard.shift);
  else return false;
  return true;
}

void waitBriefly() {
  struct timespec t = {0, 10 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

// 82h: 01h sense (carry when none), 00h read (waits), 0Bh shift state in
// the PC-88VA layout (bit 0 SHIFT, bit 4 GRPH, bit 5 CTRL).
bool va88Keyboard(const Regs* in, Regs* out) {
  uint8_t service = in->ah();
  if (service == kVa88SenseKey) {
    bool rest = gKeyboard.restAt < gKeyboard.restCount;
    if (!rest && !gKeyboard.haveAhead) gKeyboard.haveAhead = nextKey(&gKeyboard.ahead);
    out->carry = !rest && !gKeyboard.haveAhead;
  } else if (service == kVa88ReadKey) {
    HostKey k;
    if (!restOfCharacter(&k)) {
      while (!nextKey(&k)) waitBriefly();
      splitCharacter(&k, true);
    }
    out->ax = uint16_t(k.ch);
    out->setBh(k.scan);
    gKeyboard.shift = k.shift;
  } else if (service == kVa88ReadShift) {
    out->setAl(va88ShiftStatus(gKeyboard.shift));
  } else {
    return false;
  }
  return true;
}

void tracked(int* column, int* row) {
  flushConsole();
  ConsoleFilter* f = hostConsoleFilter();
  *column = f ? f->column : 0;
  *row = f ? f->row : 0;
}

// These services answer only for the host machine, whose console is
// standard output.
void writeConsole(const char* text) { textWrite(textStdout(), text, strlen(text)); }

// 83h: 02h writes the text at SI, 08h moves the cursor (DH column, DL
// row; a row past the end stops at the last), 26h and 2Eh report it.
bool va88Console(const Regs* in, Regs* out) {
  int column = 0, row = 0;
  switch (in->ah()) {
    case kVa88PutText: writeConsole(reinterpret_cast<const char*>(in->si)); return true;
    case kVa88SetCursor: {
      char move[24];
      snprintf(move, sizeof move, "\x1b[%d;%dH", in->dl() + 1, in->dh() + 1);
      writeConsole(move);
      return true;
    }
    case kVa88GetCursor: case kVa88CursorReport:
      tracked(&column, &row);
      out->setDh(uint8_t(column));
      out->setDl(uint8_t(row));
      return true;
    default: return false;
  }
}

bool va88FunctionKeys(const Regs* in, Regs* out) {
  if (in->ah() != kVa88KeyLine) return false;
  if (in->al() == kVa88KeyLineShow) writeConsole("\x1b[>1l");
  else if (in->al() == kVa88KeyLineHide) writeConsole("\x1b[>1h");
  return true;
}

}  // namespace

bool hostConsoleService(int number, const Regs* in, Regs* out) {
  switch (number) {
    case kPc98KeyboardInt: return pc98Keyboard(in, out);
    case kVa88KeyboardInt: return va88Keyboard(in, out);
    case kVa88ConsoleInt: return va88Console(in, out);
    case kVa88FunctionKeyInt: return va88FunctionKeys(in, out);
    default: return false;
  }
}

uint8_t hostWorkAreaByte(uint16_t offset) {
  int column = 0, row = 0;
  tracked(&column, &row);
  ConsoleFilter* f = hostConsoleFilter();
  switch (offset) {
    case kWorkCursorRow: return uint8_t(row);
    case kWorkCursorColumn: return uint8_t(column);
    case kWorkLastRow: return uint8_t(f ? filterLastRow(f) : 24);
    default: return 0;
  }
}
