// One key press as the keyboard services report it; exchanged between the
// console, the views and the core.
#pragma once
#include <cstdint>

#include "platform/machine_calls.h"

// The modifier bits are the keyboard BIOS's own.
enum : uint16_t {
  kShiftBit = kPc98ShiftBit,
  kGrphBit = kPc98GrphBit,
  kCtrlBit = kPc98CtrlBit,
  kModifierMask = kShiftBit | kGrphBit | kCtrlBit,
};

// Copied as seven packed bytes, fields in this order.
#pragma pack(push, 1)
struct KeyEvent {
  int16_t kind;    // 1 for a key event
  uint16_t shift;  // modifier bits; compare after masking with kModifierMask
  uint8_t key;     // PC-9801 key number
  uint16_t ch;     // character; on family 0 it may hold a Shift_JIS pair
};
#pragma pack(pop)
static_assert(sizeof(KeyEvent) == 7, "KeyEvent is seven packed bytes");
