// The scripted machine for tests: key presses queued by the test, a
// virtual 80 x N terminal (libvterm) fed with everything the console
// services write, through the real console filter, and ROM, port and
// work-area bytes set by the test. Interrupt calls are logged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

struct InterruptCall {
  int number;
  Regs in;
};

// Installs the machine (useMachine) with the given machine type and a
// screen of rows x 80; stopScriptedMachine puts the host machine back.
void startScriptedMachine(uint8_t machineType, int rows = 25);
void stopScriptedMachine();

// A key press as the keyboard BIOS of the machine family reports it: scan
// code, character word and PC-9801 shift bits (01h SHIFT, 08h GRPH, 10h CTRL).
void scriptKey(uint8_t scan, uint16_t ch, uint8_t shift = 0);
// Text typed key by key: ASCII with its key number; on family 0 a Shift_JIS
// pair is one key, on family 1 two (lead, then trail), without a key number.
void scriptText(const char* sjis);
size_t scriptKeysLeft();
// When the queue has run dry the next poll fails the test and answers RETURN,
// so a loop waiting for keys ends.
// After this the keyboard is lost once the queued keys are read, as when
// the host's terminal goes away; a loop that polls on regardless is stuck.
void scriptTerminalLoss();

// The virtual screen: one row as UTF-8 (trailing blanks trimmed), one cell
// ("" for the right half of a wide character), the cursor.
std::string screenRow(int row);
std::string screenCell(int column, int row);
// How a cell is drawn: its attributes and its foreground, -1 for the
// terminal's default, else the palette's number (0 to 7 the console's).
struct CellLook {
  bool bold, underline, reverse;
  int colour;
  bool operator==(const CellLook&) const = default;
};
CellLook screenLook(int column, int row);
void screenCursor(int* column, int* row);
// The bytes written to the console, and the bytes the filter sent on.
const std::string& consoleOutput();
const std::string& terminalOutput();
void clearOutputs();
// What the terminal answered (it must answer nothing to filtered text), the
// window title it was given, and whether it switched to its alternate screen.
const std::string& terminalReplies();
const std::string& terminalTitle();
bool terminalAltScreen();

// Bytes the machine answers for peekByte and inPort; the work area at
// 0060h follows the virtual cursor unless the test set a byte there.
void scriptSetByte(uint16_t segment, uint16_t offset, uint8_t value);
void scriptSetPort(uint16_t port, uint8_t value);

const std::vector<InterruptCall>& interruptLog();

// Feeds bytes straight to a fresh virtual terminal (rows x 80), for tests of
// what a byte stream does to a terminal. Read it with the screen calls above.
void startVirtualTerminal(int rows = 25);
void feedVirtualTerminal(const std::string& bytes);
