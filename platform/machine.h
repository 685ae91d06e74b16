// The machine the browser was written for, as calls: software interrupts
// with a register block, reads of memory at segment:offset, I/O port reads,
// and the machine type byte. Two machines answer them: the host machine
// (the terminal, the cache transport) and a scripted one for tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/regs.h"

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
