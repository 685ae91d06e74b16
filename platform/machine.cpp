// The machine dispatcher and the host machine's answers to the detection
// reads: ROM words read as 0, port 30h/31h reads as FFFFh on a
// terminal, and TABIRO_MACHINE=pc88va answers the PC-88VA ROM test.
#include "platform/machine.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/host_keyboard.h"
#include "platform/terminal.h"
#include "platform/textstream.h"

namespace {

const int kInterrupts = 256;
InterruptHandler gHandlers[kInterrupts];
const MachineOps* gMachine = nullptr;
uint8_t gMachineType = 0x0F;

bool hostAnswersAs(const char* name) {
  const char* m = getenv("TABIRO_MACHINE");
  return m && strcmp(m, name) == 0;
}

void hostInterrupt(int number, const Regs* in, Regs* out) {
  *out = *in;
  if (number >= 0 && number < kInterrupts && gHandlers[number])
    gHandlers[number](number, in, out);
  else
    hostConsoleService(number, in, out);
}

// PC-88VA model 1: a far jump F000:0000 at the reset vector and the model
// word FFFFh at FFFF:000E (negated: 1).
uint8_t hostPeekByte(uint16_t segment, uint16_t offset) {
  if (segment == 0x0060) return hostWorkAreaByte(offset);
  if (segment != 0xFFFF || !hostAnswersAs("pc88va")) return 0;
  switch (offset) {
    case 4: return 0xF0;
    case 0xE: case 0xF: return 0xFF;
    default: return 0;
  }
}

uint8_t hostInPort(uint16_t port) {
  if (port != 0x30 && port != 0x31) return 0;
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
const MachineOps* hostMachine() { return &kHostMachine; }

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
  if (number >= 0 && number < kInterrupts) gHandlers[number] = handler;
}

uint8_t machineType() { return gMachineType; }
void setMachineType(uint8_t type) { gMachineType = type; }
