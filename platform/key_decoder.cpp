// The key decoder. Owns: the byte-level state machine (ESC prefix, CSI,
// SS3, strings, X10 mouse, bracketed paste, UTF-8), the tables that give a
// terminal sequence its PC-9801 key, and the BIOS codes for modified keys.
// Replies a terminal sends on its own (cursor and device reports, OSC and
// DCS strings, mouse and focus reports) are parsed whole and dropped.
#include "platform/key_decoder.h"

#include <cstring>

#include "platform/euc_jp.h"
#include "platform/text_code.h"
#include "platform/machine_calls.h"

namespace {

enum State { kGround, kEsc, kCsi, kSs3, kLinuxFn, kString, kStringEsc, kMouse };

// PC-9801 key numbers the decoder produces.
enum : uint8_t {
  kKeyEsc = 0x00, kKeyBs = 0x0E, kKeyTab = 0x0F, kKeyReturn = 0x1C, kKeySpace = 0x34,
  kKeyXfer = 0x35, kKeyRollUp = 0x36, kKeyRollDown = 0x37, kKeyIns = 0x38, kKeyDel = 0x39,
  kKeyUp = 0x3A, kKeyLeft = 0x3B, kKeyRight = 0x3C, kKeyDown = 0x3D, kKeyClr = 0x3E,
  kKeyHelp = 0x3F, kKeyVf1 = 0x52, kKeyF1 = 0x62, kKeyTReturn = 0x79,
};

// The shift bits the keyboard BIOS reports.
enum : uint8_t { kShift = kPc98ShiftBit, kGrph = kPc98GrphBit, kCtrl = kPc98CtrlBit };

struct Key {
  uint8_t key;
  uint8_t ch;
};

// ASCII by the JIS layout: the key that types it and whether SHIFT does.
struct CharKey {
  uint8_t key;
  bool shifted;
};

CharKey charKey(uint8_t c) {
  // Index k holds what key k types; 01h marks none.
  static const char kPlain[] =
      "\x01" "1234567890" "-^\\" "\x01\x01" "qwertyuiop@[" "\x01" "asdfghjkl;:]" "zxcvbnm,./"
      "\x01" " ";
  static const char kShifted[] =
      "\x01" "!\"#$%&'()\x01" "=~|" "\x01\x01" "QWERTYUIOP`{" "\x01" "ASDFGHJKL+*}" "ZXCVBNM<>?"
      "_" "\x01";
  static_assert(sizeof kPlain == 0x36 && sizeof kShifted == 0x36, "keys 00h-34h");
  for (int k = 0; k < 0x35; ++k) {
    if (kPlain[k] == char(c)) return {uint8_t(k), false};
    if (kShifted[k] == char(c)) return {uint8_t(k), true};
  }
  return {kTextScan, false};
}

// Control bytes a plain terminal sends for keys.
Key controlKey(uint8_t c, uint8_t* shift) {
  switch (c) {
    case 0x08: case 0x7F: return {kKeyBs, 0x08};
    case 0x09: return {kKeyTab, 0x09};
    case 0x0D: return {kKeyReturn, 0x0D};
    case 0x00: *shift |= kCtrl; return {kKeySpace, 0};
    default: break;
  }
  static const char kCtrlChars[] = "\\]^_";  // 1Ch-1Fh
  uint8_t typed = c >= 0x1C ? uint8_t(kCtrlChars[c - 0x1C]) : uint8_t('a' + c - 1);
  *shift |= kCtrl;
  return {charKey(typed).key, c};
}

// Numbered keys of "CSI n ~" (VT220 and xterm).
Key tildeKey(int n) {
  static const struct { int n; uint8_t key; } kTilde[] = {
      {1, kKeyClr}, {2, kKeyIns}, {3, kKeyDel}, {4, kKeyHelp}, {5, kKeyRollDown},
      {6, kKeyRollUp}, {7, kKeyClr}, {8, kKeyHelp}, {11, kKeyF1}, {12, kKeyF1 + 1},
      {13, kKeyF1 + 2}, {14, kKeyF1 + 3}, {15, kKeyF1 + 4}, {17, kKeyF1 + 5},
      {18, kKeyF1 + 6}, {19, kKeyF1 + 7}, {20, kKeyF1 + 8}, {21, kKeyF1 + 9},
      {23, kKeyVf1}, {24, kKeyVf1 + 1}, {25, kKeyVf1 + 2}, {26, kKeyVf1 + 3},
      {28, kKeyVf1 + 4},
  };
  for (const auto& t : kTilde)
    if (t.n == n) return {t.key, uint8_t(t.key == kKeyDel ? 0x7F : 0)};
  return {kTextScan, 0};
}

// Final letters of "CSI [1;m] x" and "SS3 x".
Key letterKey(uint8_t final) {
  static const struct { uint8_t final; uint8_t key; uint8_t ch; } kLetters[] = {
      {'A', kKeyUp, 0}, {'B', kKeyDown, 0}, {'C', kKeyRight, 0}, {'D', kKeyLeft, 0},
      {'H', kKeyClr, 0}, {'F', kKeyHelp, 0}, {'P', kKeyF1, 0}, {'Q', kKeyF1 + 1, 0},
      {'R', kKeyF1 + 2, 0}, {'S', kKeyF1 + 3, 0}, {'M', kKeyTReturn, 0x0D},
      // the numeric keypad in application mode
      {'p', 0x4E, '0'}, {'q', 0x4A, '1'}, {'r', 0x4B, '2'}, {'s', 0x4C, '3'},
      {'t', 0x46, '4'}, {'u', 0x47, '5'}, {'v', 0x48, '6'}, {'w', 0x42, '7'},
      {'x', 0x43, '8'}, {'y', 0x44, '9'}, {'j', 0x45, '*'}, {'k', 0x49, '+'},
      {'l', 0x4F, ','}, {'m', 0x40, '-'}, {'n', 0x50, '.'}, {'o', 0x41, '/'},
      {'X', 0x4D, '='},
  };
  for (const auto& t : kLetters)
    if (t.final == final) return {t.key, t.ch};
  return {kTextScan, 0};
}

// The modifier parameter of xterm-style reports: 1 + bits (1 shift, 2 alt,
// 4 ctrl, 8 super, 32 meta).
uint8_t modifierBits(int m) {
  if (m < 2) return 0;
  int b = m - 1;
  return uint8_t(((b & 1) ? kShift : 0) | ((b & (2 | 32)) ? kGrph : 0) | ((b & 4) ? kCtrl : 0));
}

// The codes of 80h and above the BIOS reports for modified function and
// editing keys; other keys keep their number.
uint8_t biosScan(uint8_t key, uint8_t shift) {
  static const struct { uint8_t first, last, bit, add; } kRanges[] = {
      {kKeyF1, kKeyF1 + 9, kCtrl, 0x30},  {kKeyVf1, kKeyVf1 + 4, kCtrl, 0x80},
      {kKeySpace, kKeyXfer, kCtrl, 0x80}, {kKeyF1, kKeyF1 + 9, kShift, 0x20},
      {kKeyVf1, kKeyVf1 + 4, kShift, 0x70}, {kKeySpace, kKeyClr, kShift, 0x70},
  };
  for (const auto& r : kRanges)
    if (key >= r.first && key <= r.last && (shift & r.bit)) return uint8_t(key + r.add);
  return key;
}

void push(KeyDecoder* d, uint8_t scan, uint32_t ch, uint8_t shift) {
  if (d->count == kDecoderQueue) return;  // a flood of keys: the newest go
  d->queue[(d->head + d->count) % kDecoderQueue] = {scan, shift, ch};
  d->count++;
}

void pushKey(KeyDecoder* d, Key k, uint8_t shift) {
  if (k.key == kTextScan) return;
  push(d, biosScan(k.key, shift), k.ch, shift);
}

// A character typed (or pasted) that has no key: Shift_JIS, one event per
// character, a pair in one word.
void pushText(KeyDecoder* d, uint32_t cp) {
  uint8_t b[kTextCharMax];
  size_t n = textEncodeChar(hostTextCode(), cp, b);
  if (n == 0) return push(d, kTextScan, '?', 0);
  uint32_t ch = 0;
  for (size_t i = 0; i < n; ++i) ch = ch << 8 | b[i];
  push(d, kTextScan, ch, 0);
}

// A printable ASCII or control byte from the keyboard, with extra bits.
void pushAscii(KeyDecoder* d, uint8_t c, uint8_t shift) {
  if (d->inPaste) {
    if (c >= 0x20 && c < 0x7F) push(d, kTextScan, c, 0);
    return;  // a pasted line end or tab is no command
  }
  if (c < 0x20 || c == 0x7F) {
    Key k = controlKey(c, &shift);
    pushKey(d, k, shift);
    return;
  }
  CharKey ck = charKey(c);
  pushKey(d, {ck.key, c}, uint8_t(shift | (ck.shifted ? kShift : 0)));
}

// A key by its character code, as CSI-u and modifyOtherKeys report it.
void pushCode(KeyDecoder* d, int code, uint8_t shift) {
  if (code >= 0x80) {
    pushText(d, uint32_t(code));
    return;
  }
  if (code == 0x1B) return pushKey(d, {kKeyEsc, 0x1B}, shift);
  if (code < 0x20 || code == 0x7F) return pushKey(d, controlKey(uint8_t(code), &shift), shift);
  uint8_t c = uint8_t(code);
  CharKey ck = charKey(c);
  if ((shift & kCtrl) && c >= 0x40 && c < 0x80) c = uint8_t(c & 0x1F);
  else if ((shift & kShift) && c >= 'a' && c <= 'z') c = uint8_t(c - 0x20);
  pushKey(d, {ck.key, c}, uint8_t(shift | (ck.shifted ? kShift : 0)));
}

struct Csi {
  char marker;        // '?', '>', '<', '=' or 0
  bool intermediate;  // a byte 20h-2Fh before the final
  int params[4];
  int count;
  uint8_t final;
};

Csi parseCsi(const KeyDecoder* d) {
  Csi c = {};
  int i = 0, n = d->seqLength - 1;
  if (n > 0 && strchr("?><=", d->seq[0])) c.marker = char(d->seq[i++]);
  c.count = n > i ? 1 : 0;
  for (; i < n; ++i) {
    uint8_t b = d->seq[i];
    if (b >= '0' && b <= '9' && c.count <= 4 && c.params[c.count - 1] < 100000)
      c.params[c.count - 1] = c.params[c.count - 1] * 10 + (b - '0');
    else if (b == ';' && c.count < 4) c.count++;
    else if (b >= 0x20 && b <= 0x2F) c.intermediate = true;
  }
  c.final = d->seq[n];
  return c;
}

// ESC[r;cR is a cursor report, except ESC[1;mR (a modified F3) when no
// report is due.
bool cursorReport(KeyDecoder* d, const Csi& c) {
  if (c.final != 'R' || c.count != 2) return false;
  if (!d->expectCursorReport && c.params[0] == 1) return false;  // Shift+F3 and kin
  d->expectCursorReport = false;
  d->haveCursorReport = true;
  d->reportRow = c.params[0] > 0 ? c.params[0] - 1 : 0;
  d->reportColumn = c.params[1] > 0 ? c.params[1] - 1 : 0;
  return true;
}

void dispatchTilde(KeyDecoder* d, const Csi& c) {
  int n = c.params[0];
  if (n == 200) d->inPaste = true;
  else if (n == 201) d->inPaste = false;
  else if (d->inPaste) return;
  else if (n == 27 && c.count == 3) pushCode(d, c.params[2], modifierBits(c.params[1]));
  else pushKey(d, tildeKey(n), modifierBits(c.params[1]));
}

void dispatchCsi(KeyDecoder* d) {
  Csi c = parseCsi(d);
  if (c.marker || c.intermediate) return;  // replies: device attributes, modes, mouse
  if (c.final == '~') return dispatchTilde(d, c);
  if (d->inPaste || cursorReport(d, c)) return;
  if (c.final == 'u') return pushCode(d, c.params[0], modifierBits(c.params[1]));
  if (c.final == 'Z') return pushKey(d, {kKeyTab, 0x09}, kShift);
  if (c.final == 'M' && c.count == 0) return void(d->state = kMouse);
  bool keyForm = c.count == 0 || (c.params[0] == 1 && c.count == 2);
  if (keyForm && strchr("ABCDFHPQRS", c.final))
    pushKey(d, letterKey(c.final), modifierBits(c.count == 2 ? c.params[1] : 0));
}

void dispatchSs3(KeyDecoder* d) {
  // SS3 may carry a modifier digit before the final (some terminals).
  int m = 0;
  for (int i = 0; i + 1 < d->seqLength; ++i)
    if (d->seq[i] >= '0' && d->seq[i] <= '9') m = m * 10 + (d->seq[i] - '0');
  pushKey(d, letterKey(d->seq[d->seqLength - 1]), modifierBits(m));
}

void linuxFunctionKey(KeyDecoder* d, uint8_t b) {
  if (b >= 'A' && b <= 'E') pushKey(d, {uint8_t(kKeyF1 + (b - 'A')), 0}, 0);
}

void feedUtf8(KeyDecoder* d, uint8_t b) {
  if (d->utf8Left > 0 && (b & 0xC0) == 0x80) {
    d->utf8Code = (d->utf8Code << 6) | (b & 0x3F);
    if (--d->utf8Left == 0) pushText(d, d->utf8Code);
    return;
  }
  d->utf8Left = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    d->utf8Code = b & 0x1F;
    d->utf8Left = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d->utf8Code = b & 0x0F;
    d->utf8Left = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d->utf8Code = b & 0x07;
    d->utf8Left = 3;
  } else {  // a byte no UTF-8 text starts with
    push(d, kTextScan, '?', 0);
  }
}

// Shift_JIS from the terminal: a lead byte waits in seq for its trail.
void feedSjis(KeyDecoder* d, uint8_t b) {
  if (d->utf8Left) {
    d->utf8Left = 0;
    if (textIsTrail(TextCode::kShiftJis, b)) return push(d, kTextScan, uint32_t(d->seq[0] << 8 | b), 0);
  }
  if (textIsLead(TextCode::kShiftJis, b)) {
    d->seq[0] = b;
    d->utf8Left = 1;
  } else if (b >= 0x80) {
    push(d, kTextScan, b, 0);
  }
}

// EUC-JP from the terminal: the bytes of a character wait in seq, then
// go to the program as its Shift_JIS; one Shift_JIS lacks is "?".
void feedEucJp(KeyDecoder* d, uint8_t b) {
  if (d->utf8Left && b >= 0xA1 && b <= 0xFE) {
    d->seq[d->seqLength++] = b;
    if (--d->utf8Left) return;
    uint8_t sjis[2];
    size_t taken;
    size_t n = eucJpToSjis(d->seq, size_t(d->seqLength), sjis, &taken);
    d->seqLength = 0;
    if (n == 0) return push(d, kTextScan, '?', 0);
    return push(d, kTextScan, n == 2 ? uint32_t(sjis[0] << 8 | sjis[1]) : sjis[0], 0);
  }
  if (d->utf8Left) push(d, kTextScan, '?', 0);  // a character cut short
  d->utf8Left = 0;
  d->seqLength = 0;
  if (b < 0x80) return pushAscii(d, b, 0);
  size_t claim = eucJpLength(b);
  if (claim == 1) return push(d, kTextScan, '?', 0);  // a byte no EUC-JP text starts with
  d->seq[d->seqLength++] = b;
  d->utf8Left = int(claim) - 1;
}

void feedText(KeyDecoder* d, uint8_t b) {
  switch (d->terminal) {
    case TerminalCode::kUtf8: return feedUtf8(d, b);
    case TerminalCode::kEucJp: return feedEucJp(d, b);
    case TerminalCode::kShiftJis: return feedSjis(d, b);
  }
}

void feedGround(KeyDecoder* d, uint8_t b) {
  if (b == 0x1B) d->state = kEsc;
  else if (b >= 0x80 || d->utf8Left) feedText(d, b);
  else pushAscii(d, b, 0);
}

void feedEsc(KeyDecoder* d, uint8_t b) {
  d->state = kGround;
  d->seqLength = 0;
  if (b == '[') d->state = kCsi;
  else if (b == 'O') d->state = kSs3;
  else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') d->state = kString;
  else if (b == 0x1B) {
    if (!d->inPaste) pushKey(d, {kKeyEsc, 0x1B}, 0);
    d->state = kEsc;
  } else if (b >= 0x80) {
    if (!d->inPaste) pushKey(d, {kKeyEsc, 0x1B}, 0);  // 8-bit bytes are text, never Alt
    feedText(d, b);
  } else pushAscii(d, b, kGrph);
}

void feedSequence(KeyDecoder* d, uint8_t b) {
  if (b == 0x1B) return void(d->state = kEsc);  // a new sequence cuts this one off
  if (b < 0x20) return;                         // other controls inside are ignored
  bool final = b >= 0x40 && b <= 0x7E;
  if (d->state == kCsi && d->seqLength == 0 && b == '[') return void(d->state = kLinuxFn);
  if (d->seqLength == kDecoderSeqMax) {  // too long for any key: drop it whole
    if (final) {
      d->state = kGround;
      d->seqLength = 0;
    }
    return;
  }
  d->seq[d->seqLength++] = b;
  if (!final) return;
  State was = State(d->state);
  d->state = kGround;
  if (was == kCsi) dispatchCsi(d);
  else dispatchSs3(d);
  d->seqLength = 0;
}

void feedString(KeyDecoder* d, uint8_t b) {
  if (d->state == kStringEsc) d->state = (b == '\\') ? kGround : kString;
  else if (b == 0x07) d->state = kGround;
  else if (b == 0x1B) d->state = kStringEsc;
}

void feedByte(KeyDecoder* d, uint8_t b) {
  switch (d->state) {
    case kGround: return feedGround(d, b);
    case kEsc: return feedEsc(d, b);
    case kCsi: case kSs3: return feedSequence(d, b);
    case kLinuxFn: d->state = kGround; return linuxFunctionKey(d, b);
    case kString: case kStringEsc: return feedString(d, b);
    case kMouse:
      if (++d->seqLength == 3) {
        d->state = kGround;
        d->seqLength = 0;
      }
      return;
  }
}

}  // namespace

void keyDecoderInit(KeyDecoder* d, TerminalCode terminal) {
  memset(d, 0, sizeof *d);
  d->terminal = terminal;
  d->state = kGround;
}

void keyDecoderFeed(KeyDecoder* d, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) feedByte(d, bytes[i]);
}

bool keyDecoderHolding(const KeyDecoder* d) { return d->state != kGround || d->utf8Left; }

void keyDecoderTimeout(KeyDecoder* d) {
  if (d->state == kEsc && !d->inPaste) pushKey(d, {kKeyEsc, 0x1B}, 0);
  else if ((d->state == kCsi || d->state == kSs3) && d->seqLength == 0 && !d->inPaste)
    pushAscii(d, d->state == kCsi ? '[' : 'O', kGrph);
  d->state = kGround;
  d->seqLength = 0;
  d->utf8Left = 0;
}

bool keyDecoderNext(KeyDecoder* d, HostKey* key) {
  if (d->count == 0) return false;
  *key = d->queue[d->head];
  d->head = (d->head + 1) % kDecoderQueue;
  d->count--;
  return true;
}

void keyDecoderExpectCursorReport(KeyDecoder* d) { d->expectCursorReport = true; }

bool keyDecoderCursorReport(KeyDecoder* d, int* column, int* row) {
  if (!d->haveCursorReport) return false;
  d->haveCursorReport = false;
  *column = d->reportColumn;
  *row = d->reportRow;
  return true;
}
