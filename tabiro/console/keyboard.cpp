// Key input per machine family, and the normalisation of the BIOS codes of
// 80h and above onto key numbers.
#include "tabiro/console/keyboard.h"

#include "platform/machine.h"
#include "platform/machine_calls.h"

namespace {

struct ScanRange {
  uint8_t first, last, amount;
};

// Tried in this order; the first range holding the code wins.
const ScanRange kScanRanges[] = {
    {0xA1, 0xAE, 0x70}, {0xB1, 0xB5, 0x80}, {0xC2, 0xC6, 0x70},
    {0xD2, 0xD6, 0x80}, {0x82, 0x8B, 0x20}, {0x92, 0x9B, 0x30},
};

Regs call(int number, uint8_t service) {
  Regs in, out;
  in.setAh(service);
  int86(number, &in, &out);
  return out;
}

bool pc98Key(KeyEvent* event) {
  Regs out = call(kPc98KeyboardInt, kPc98ReadKey);
  if (out.bh() == 0) return false;
  event->key = normaliseScanCode(out.ah());
  event->ch = out.al();
  event->shift = call(kPc98KeyboardInt, kPc98ReadShift).al();
  return true;
}

// The PC-88VA status: bits 0 and 1 are SHIFT, bits 2-7 move down one place.
bool va88Key(KeyEvent* event) {
  if (call(kVa88KeyboardInt, kVa88SenseKey).carry) return false;
  Regs out = call(kVa88KeyboardInt, kVa88ReadKey);
  event->key = normaliseScanCode(out.bh());
  event->ch = uint16_t(out.ax);
  uint8_t status = call(kVa88KeyboardInt, kVa88ReadShift).al();
  event->shift = uint16_t((status >> 1) | (status & 1));
  return true;
}

}  // namespace

bool readKeyEvent(KeyEvent* event) {
  event->kind = 1;
  switch (machineFamily()) {
    case kFamilyPc88va: return va88Key(event);
    case kFamilyPc98: return pc98Key(event);
    default: return false;
  }
}

bool waitKeyEvent(KeyEvent* event) {
  uint8_t family = machineFamily();
  if (family != kFamilyPc88va && family != kFamilyPc98) return false;
  while (!readKeyEvent(event))
    if (keyboardLost()) return false;
  return true;
}

uint8_t normaliseScanCode(uint8_t code) {
  if (code < 0x80) return code;
  for (const ScanRange& r : kScanRanges)
    if (code >= r.first && code <= r.last) return uint8_t(code - r.amount);
  return code;
}
