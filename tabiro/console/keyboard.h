// Key input: one key press from the machine's keyboard services as a
// KeyEvent, and the normalisation of the codes of 80h and above.
#pragma once
#include <cstdint>

#include "tabiro/console/key_event.h"

// Never waits: true with *event filled when a key was waiting (kind is set
// to 1 first in any case), false when none was or the family has no keyboard.
bool readKeyEvent(KeyEvent* event);
// Waits for the next key: true with *event filled, false once no key can
// come (the keyboard is lost, or the family has none). Every wait for a
// key goes through here.
bool waitKeyEvent(KeyEvent* event);
// A code below 80h unchanged; the six ranges lowered onto key numbers;
// any other code unchanged.
uint8_t normaliseScanCode(uint8_t code);
