// The machine dispatcher and the host machine's answers to the detection
// reads: ROM words read as 0, port 30h/31h reads as FFFFh on a
// terminal, and TABIRO_MACHINE=pc88va answers the PC-88VA ROM test.
#include "platform/machine.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/host_keyboard.h"
#include "platform/machine_calls.h"
#include "platform/terminal.h"
#include "platform/textstream.h"

namespace {

// The machine every call goes to (null: the host; a test installs its
// scripted one), the software interrupts installed on it, and the machine
// type start-up settles.
InterruptHandler gHandlers[kInterruptCount];
const MachineOps* gMachine = nullptr;
uint8_t gMachineType = kMachineDetect;

bool hostAnswersAs(const char* name) {
  const char* m = getenv("TABIRO_MACHINE");
  return m && strcmp(m, name) == 0;
}

void hostInterrupt(int number, const Regs* in, Regs* out) {
  *out = *in;
  if (number >= 0 && number < kInterruptCount && gHandlers[number])
    gHandlers[number](number, in, out);
  else
    hostConsoleService(number, in, out);
}

struct RomWord {
  uint16_t offset, value;
};

// PC-88VA model 1: a far jump F000:0000 at the reset vector and the model
// word FFFFh (negated: 1). Every other ROM byte reads as 0.
const RomWord kVa88Rom[] = {{kRomJumpSegment, kRomJumpTarget}, {kRomModelWord, 0xFFFF}};

uint8_t va88RomByte(uint16_t offset) {
  for (const RomWord& w : kVa88Rom) {
    if (offset == w.offset) return uint8_t(w.value & 0xFF);
    if (offset == w.offset + 1) return uint8_t(w.value >> 8);
  }
  return 0;
}

uint8_t hostPeekByte(uint16_t segment, uint16_t offset) {
  if (segment == kWorkAreaSegment) return hostWorkAreaByte(offset);
  if (segment != kRomSegment || !hostAnswersAs("pc88va")) return 0;
  return va88RomByte(offset);
}

uint8_t hostInPort(uint16_t port) {
  if (port != kMachinePort && port != kMachinePort + 1) return 0;
  if (hostAnswersAs("generic")) return 0;
  return isatty(0) && isatty(1) ? 0xFF : 0;
}

void hostConsoleWrite(const char* bytes, size_t count) {
  textWrite(textStdout(), bytes, count);
}

const MachineOps kHostMachine = {hostInterrupt, hostPeekByte, hostInPort, hostConsoleWrite,
                                 terminalLost};

const MachineOps* current() { return gMachine ? gMachine : &kHostMachine; }

}  // namespace

void useMachine(const MachineOps* ops) { gMachine = ops; }

void int86(int number, const Regs* in, Regs* out) {
  if (current()->interrupt) current()->interrupt(number, in, out);
  else *out = *in;
}

uint8_t peekByte(uint16_t segment, uint16_t offset) {
  return current()->peekByte ? current()->peekByte(segment, offset) : 0;
}

uint16_t peekWord(uint16_t segment, uint16_t offset) {
  return uint16_t(peekByte(segment, offset) | (peekByte(segment, offset + 1) << 8));
}

uint8_t inPort(uint16_t port) {
  return current()->inPort ? current()->inPort(port) : 0;
}

void consoleWrite(const char* bytes, size_t count) {
  if (current()->consoleWrite) current()->consoleWrite(bytes, count);
}

bool keyboardLost() { return current()->keyboardLost && current()->keyboardLost(); }

uint16_t inPortWord(uint16_t port) {
  return uint16_t(inPort(port) | (inPort(port + 1) << 8));
}

void setInterruptHandler(int number, InterruptHandler handler) {
  if (number >= 0 && number < kInterruptCount) gHandlers[number] = handler;
}

uint8_t machineType() { return gMachineType; }
void setMachineType(uint8_t type) { gMachineType = type; }
uint8_t machineFamily() { return gMachineType & kFamilyMask; }
