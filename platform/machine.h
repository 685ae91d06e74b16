// The machine the browser was written for, as calls: software interrupts
// with a register block, reads of memory at segment:offset, I/O port reads,
// and the machine type byte. Two machines answer them: the host machine
// (the terminal, the cache transport) and a scripted one for tests.
#pragma once
#include <cstddef>
#include <cstdint>

// Registers are wide enough to carry host pointers where the old code
// passed data-segment offsets (BX, DX, SI, DI).
struct Regs {
  uintptr_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;

  uint8_t ah() const { return (ax >> 8) & 0xFF; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return (bx >> 8) & 0xFF; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t dh() const { return (dx >> 8) & 0xFF; }
  uint8_t dl() const { return dx & 0xFF; }
  void setAh(uint8_t v) { ax = (ax & ~uintptr_t(0xFF00)) | (uintptr_t(v) << 8); }
  void setAl(uint8_t v) { ax = (ax & ~uintptr_t(0xFF)) | v; }
  void setBh(uint8_t v) { bx = (bx & ~uintptr_t(0xFF00)) | (uintptr_t(v) << 8); }
  void setBl(uint8_t v) { bx = (bx & ~uintptr_t(0xFF)) | v; }
  void setDh(uint8_t v) { dx = (dx & ~uintptr_t(0xFF00)) | (uintptr_t(v) << 8); }
  void setDl(uint8_t v) { dx = (dx & ~uintptr_t(0xFF)) | v; }
};

// One machine: the calls it answers. A null entry answers 0 / nothing.
// consoleWrite is the console behind standard output: the host writes to
// textStdout(), a scripted machine to its virtual screen. keyboardLost is
// true once no key can ever arrive again (the host's terminal went away).
struct MachineOps {
  void (*interrupt)(int number, const Regs* in, Regs* out);
  uint8_t (*peekByte)(uint16_t segment, uint16_t offset);
  uint8_t (*inPort)(uint16_t port);
  void (*consoleWrite)(const char* bytes, size_t count);
  bool (*keyboardLost)() = nullptr;
};

// Selects the machine that answers (null: the host machine).
void useMachine(const MachineOps* ops);

void int86(int number, const Regs* in, Regs* out);
uint8_t peekByte(uint16_t segment, uint16_t offset);
uint16_t peekWord(uint16_t segment, uint16_t offset);  // little-endian
uint8_t inPort(uint16_t port);
uint16_t inPortWord(uint16_t port);  // port gives the low byte, port+1 the high
// Console text as the standard output stream carries it ("\n" a line end).
void consoleWrite(const char* bytes, size_t count);
// True when the keyboard is gone for good, so a loop waiting for a key ends.
bool keyboardLost();

// Handlers the host machine dispatches software interrupts to (the
// keyboard and console services, the cache transport). Null removes one.
using InterruptHandler = void (*)(int number, const Regs* in, Regs* out);
void setInterruptHandler(int number, InterruptHandler handler);

// The machine type byte: detected and forced at start-up, read by the
// console on every call so a change takes effect at once.
uint8_t machineType();
void setMachineType(uint8_t type);
// Its low four bits: kFamilyPc88va, kFamilyPc98 or another (machine_calls.h).
uint8_t machineFamily();
