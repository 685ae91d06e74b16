// The register block a software interrupt takes and gives back, shared by
// the machine dispatcher and the services that answer it.
#pragma once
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
