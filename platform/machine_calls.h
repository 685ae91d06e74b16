// The old machine's call vocabulary, one name each: interrupt and service
// numbers, register values with a meaning, work-area, ROM and program-block
// addresses, ports, and the machine type byte's values. The console, the
// host machine, the cache client and transport, the resident cache program,
// the scripted machine and the tests all use these names, so the callers
// and the machines that answer them cannot drift apart.
#pragma once
#include <cstdint>

// ---- Interrupt numbers ----
enum : int {
  kInterruptCount = 256,       // the vector table: numbers 00h to FFh
  kPc98KeyboardInt = 0x18,     // PC-9801 keyboard BIOS
  kVa88KeyboardInt = 0x82,     // PC-88VA keyboard BIOS
  kVa88ConsoleInt = 0x83,      // PC-88VA console BIOS (text, cursor)
  kVa88FunctionKeyInt = 0x94,  // PC-88VA function-key line
  kCacheIntDefault = 0x72,     // the cache program's interrupt unless a setting moves it
};

// ---- Services (AH) and their register values ----
enum : uint8_t {
  // interrupt 18h
  kPc98ReadKey = 0x05,    // next key without waiting: BH 1, AH scan code, AL character; or BH 0
  kPc98ReadShift = 0x02,  // AL: the shift bits of the key last read
  // interrupt 82h
  kVa88ReadKey = 0x00,    // waits: BH scan code, AX character word (a Shift_JIS pair whole)
  kVa88SenseKey = 0x01,   // carry set when no key is waiting
  kVa88ReadShift = 0x0B,  // AL: the shift status in the PC-88VA layout (below)
  // interrupt 83h
  kVa88PutText = 0x02,      // writes the NUL-terminated text at SI
  kVa88SetCursor = 0x08,    // DH column, DL row (a row past the end stops at the last)
  kVa88GetCursor = 0x26,    // DH column, DL row of the cursor
  kVa88CursorReport = 0x2E, // DH, DL again: after kVa88SetCursor to kVa88RowPastEnd, the last row
  kVa88RowPastEnd = 255,    // DL that no console has, so the cursor stops at its last row
  // interrupt 94h
  kVa88KeyLine = 0x01,      // AL: kVa88KeyLineShow or kVa88KeyLineHide
  kVa88KeyLineShow = 0x8A,  // the function-key line on
  kVa88KeyLineHide = 0xFF,  // the function-key line off
};
enum : uint16_t {
  kVa88PutTextDx = 0x8000,  // DX with kVa88PutText, as the browser has always passed it
};

// Shift bits as the PC-9801 keyboard BIOS reports them (18h/02h).
enum : uint8_t { kPc98ShiftBit = 0x01, kPc98GrphBit = 0x08, kPc98CtrlBit = 0x10 };
// The same keys in the PC-88VA status (82h/0Bh): GRPH and CTRL one bit up.
enum : uint8_t { kVa88ShiftBit = 0x01, kVa88GrphBit = 0x10, kVa88CtrlBit = 0x20 };

// The PC-88VA status for PC-9801 shift bits, as a machine answers 82h/0Bh.
inline uint8_t va88ShiftStatus(uint8_t pc98Shift) {
  uint8_t status = pc98Shift & kPc98ShiftBit ? kVa88ShiftBit : 0;
  if (pc98Shift & kPc98GrphBit) status |= kVa88GrphBit;
  if (pc98Shift & kPc98CtrlBit) status |= kVa88CtrlBit;
  return status;
}

// ---- Memory ----
enum : uint16_t {
  // the PC-9801 console's work area
  kWorkAreaSegment = 0x0060,  // where the console keeps its cursor and scroll region
  kWorkCursorRow = 0x0110,    // byte: the cursor row, 0-based
  kWorkLastRow = 0x0112,      // byte: the last row of the scroll region, 0-based
  kWorkCursorColumn = 0x011C, // byte: the cursor column, 0-based
  // the ROM at the top of the first megabyte
  kRomSegment = 0xFFFF,       // the reset vector and the PC-88VA model word
  kRomJumpOffset = 0x0001,    // word: the reset vector's far jump offset (0 on a PC-88VA)
  kRomJumpSegment = 0x0003,   // word: the reset vector's far jump segment
  kRomJumpTarget = 0xF000,    // that segment on a PC-88VA
  kRomModelWord = 0x000E,     // word: the PC-88VA model, negated
  // a program's memory block
  kEnvironmentSegment = 0x002C,  // word: the segment of the program's environment block
};

// ---- I/O ports ----
enum : uint16_t {
  kMachinePort = 0x30,  // 30h low byte, 31h high byte: tells a PC-9801 from a generic machine
};

// ---- The cache interrupt: AX in, AX out ----
enum : uint16_t {
  kCacheRelease = 1,  // the server answers its block (process id) and stops
  kCacheStore = 2,    // BX URL, SI header path, DI body path
  kCacheLookUp = 3,   // BX URL; SI, DI kPathField-byte buffers for the two paths
  kCacheOk = 0,       // AX: done; after kCacheLookUp, found and the paths filled in
  kCacheRefused = 1,  // AX: not found, or a request refused
};

// ---- The machine type byte ----
enum : uint8_t {
  kFamilyMask = 0x0F,    // the low four bits name the machine family
  kFamilyPc88va = 0,     // PC-88VA line: BIOS keyboard and console
  kFamilyPc98 = 1,       // PC-9801 line: BIOS keyboard, escape-sequence console
  kMachineDetect = 0x0F, // "not known yet": detection runs on this value
  kMachinePc98 = 0x01,   // detected PC-9801
  kMachineGeneric = 0x05,  // detected, neither: no keyboard
  kModelShift = 4,       // a PC-88VA model number sits in the high four bits
};
