// The host machine's console and keyboard services over the terminal:
// interrupt 18h (PC-9801 keyboard), 82h, 83h and 94h (PC-88VA keyboard,
// console, function-key line), and the PC-9801 work-area bytes.
#pragma once
#include <cstdint>

#include "platform/regs.h"

// True when number is one of these services (out is then filled).
bool hostConsoleService(int number, const Regs* in, Regs* out);
// The bytes at 0060:offset: 0110h cursor row, 011Ch cursor column, 0112h
// the last row of the scroll region; 0 elsewhere.
uint8_t hostWorkAreaByte(uint16_t offset);
