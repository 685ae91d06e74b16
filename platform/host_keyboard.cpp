// The host keyboard and console services. Owns: the BIOS register
// conventions of both machine lines over the one terminal key source, the
// split of a Shift_JIS pair into two 8-bit key codes for interrupt 18h,
// and the flush of console output before every key poll.
#include "platform/host_keyboard.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/console_filter.h"
#include "platform/terminal.h"
#include "platform/textstream.h"

namespace {

HostKey gAhead;          // a key polled but not yet read (82h service 01h)
bool gHaveAhead = false;
uint8_t gTrail = 0;      // the second byte of a pair, for 18h's next read
uint8_t gShift = 0;      // shift state of the last key read

void flushConsole() {
  textFlush(textStdout());
  textFlush(textStderr());
}

bool nextKey(HostKey* key) {
  if (gHaveAhead) {
    *key = gAhead;
    gHaveAhead = false;
    return true;
  }
  flushConsole();
  return terminalPollKey(key);
}

// 18h/05h: BH = 1 with AH = scan code and AL = character, or BH = 0.
void pc98ReadKey(Regs* out) {
  HostKey k = {};
  out->setBh(0);
  if (gTrail) {
    k = {kTextScan, 0, gTrail};
    gTrail = 0;
  } else if (!nextKey(&k)) {
    return;
  } else if (k.ch > 0xFF) {
    gTrail = uint8_t(k.ch & 0xFF);
    k.ch = k.ch >> 8;
  }
  out->setBh(1);
  out->setAh(k.scan);
  out->setAl(uint8_t(k.ch));
  gShift = k.shift;
}

bool pc98Keyboard(const Regs* in, Regs* out) {
  if (in->ah() == 0x05) pc98ReadKey(out);
  else if (in->ah() == 0x02) out->setAl(gShift);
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
  if (service == 0x01) {
    if (!gHaveAhead) gHaveAhead = nextKey(&gAhead);
    out->carry = !gHaveAhead;
  } else if (service == 0x00) {
    HostKey k;
    while (!nextKey(&k)) waitBriefly();
    out->ax = k.ch;
    out->setBh(k.scan);
    gShift = k.shift;
  } else if (service == 0x0B) {
    out->setAl(uint8_t((gShift & 0x01) | ((gShift & 0x08) << 1) | ((gShift & 0x10) << 1)));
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

void writeConsole(const char* text) { consoleWrite(text, strlen(text)); }

// 83h: 02h writes the text at SI, 08h moves the cursor (DH column, DL
// row; a row past the end stops at the last), 26h and 2Eh report it.
bool va88Console(const Regs* in, Regs* out) {
  int column = 0, row = 0;
  switch (in->ah()) {
    case 0x02: writeConsole(reinterpret_cast<const char*>(in->si)); return true;
    case 0x08: {
      char move[24];
      snprintf(move, sizeof move, "\x1b[%d;%dH", in->dl() + 1, in->dh() + 1);
      writeConsole(move);
      return true;
    }
    case 0x26: case 0x2E:
      tracked(&column, &row);
      out->setDh(uint8_t(column));
      out->setDl(uint8_t(row));
      return true;
    default: return false;
  }
}

bool va88FunctionKeys(const Regs* in, Regs* out) {
  if (in->ah() != 0x01) return false;
  if (in->al() == 0x8A) writeConsole("\x1b[>1l");
  else if (in->al() == 0xFF) writeConsole("\x1b[>1h");
  return true;
}

}  // namespace

bool hostConsoleService(int number, const Regs* in, Regs* out) {
  switch (number) {
    case 0x18: return pc98Keyboard(in, out);
    case 0x82: return va88Keyboard(in, out);
    case 0x83: return va88Console(in, out);
    case 0x94: return va88FunctionKeys(in, out);
    default: return false;
  }
}

uint8_t hostWorkAreaByte(uint16_t offset) {
  int column = 0, row = 0;
  tracked(&column, &row);
  ConsoleFilter* f = hostConsoleFilter();
  switch (offset) {
    case 0x110: return uint8_t(row);
    case 0x11C: return uint8_t(column);
    case 0x112: return uint8_t(f ? filterLastRow(f) : 24);
    default: return 0;
  }
}
