// The key decoder: bytes from a terminal become what the PC-9801 keyboard
// BIOS reports (scan code, character, shift bits). Legacy sequences, xterm
// modifyOtherKeys and CSI-u reports are read from one table; terminal
// replies are parsed whole and thrown away; a bracketed paste is text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/locale_code.h"

// One key as the BIOS reports it. scan is the key number, or 80h and above
// for shifted and controlled function and editing keys, or kTextScan for a
// character without a key (an input method, a paste). ch holds such a
// character in the host's text code, its first byte highest: a Shift_JIS
// pair in the low word, a UTF-8 sequence in up to four bytes.
struct HostKey {
  uint8_t scan;
  uint8_t shift;  // 01h SHIFT, 08h GRPH, 10h CTRL
  uint32_t ch;
};

enum : uint8_t { kTextScan = 0xFF };
// A paste of a few hundred characters waits whole; the reader stops at
// half (the rest waits in the terminal). No key's sequence is longer than
// 64 bytes, so a longer one is dropped whole.
enum : int { kDecoderQueue = 512, kDecoderSeqMax = 64 };

struct KeyDecoder {
  TerminalCode terminal;  // what the terminal sends
  int state;
  uint8_t seq[kDecoderSeqMax];
  int seqLength;
  bool inPaste, expectCursorReport, haveCursorReport;
  int reportRow, reportColumn;  // 0-based
  uint32_t utf8Code;
  int utf8Left;
  HostKey queue[kDecoderQueue];
  int head, count;
};

void keyDecoderInit(KeyDecoder* d, TerminalCode terminal);
void keyDecoderFeed(KeyDecoder* d, const uint8_t* bytes, size_t count);
// True while a sequence is held unfinished (a lone ESC among them).
bool keyDecoderHolding(const KeyDecoder* d);
// The short wait passed with nothing more: a held ESC is the ESC key, an
// ESC prefix with one byte is that key with GRPH, anything else is dropped.
void keyDecoderTimeout(KeyDecoder* d);
bool keyDecoderNext(KeyDecoder* d, HostKey* key);
// A cursor report is due: the next ESC[r;cR is that report, not a key.
void keyDecoderExpectCursorReport(KeyDecoder* d);
// The report once it arrived (0-based), consumed by the call.
bool keyDecoderCursorReport(KeyDecoder* d, int* column, int* row);
