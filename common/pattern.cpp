// Pattern matcher. The pattern compiles into a word program (layout below);
// the search is a backtracking machine whose choices live on a heap stack,
// so the results are those of the recursive rules while the call stack
// stays flat however much of the subject a repetition consumes.
//
// Program words are 32 bits: an operator carries kOp and its ASCII name, so
// no character code (16 bits) can ever read as an operator. Offsets are
// counted in words from the offset word itself.
//   '['  skip  negated  members...        member: code | kRange lo hi
//   '*' '+' '?'  fwd  X  op  back         fwd > 0 leads past, back < 0 to X
//   '|'  toRight  left  kJump  past  right
#include "common/pattern.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/sjis.h"
#include "platform/text_code.h"

namespace {

constexpr uint32_t kOp = 0x80000000u;
constexpr uint32_t kEnd = kOp | 0;
constexpr uint32_t kStart = kOp | '^';
constexpr uint32_t kEol = kOp | '$';
constexpr uint32_t kAny = kOp | '.';
constexpr uint32_t kClass = kOp | '[';
constexpr uint32_t kRange = kOp | '-';
constexpr uint32_t kAlt = kOp | '|';
constexpr uint32_t kJump = kOp | 0x7F;

bool isRepeat(uint32_t w) { return w == (kOp | '*') || w == (kOp | '+') || w == (kOp | '?'); }

// One character of a NUL-terminated Shift_JIS string at p. False at the
// end, which a lead byte directly before the terminator also is.
bool readChar(const unsigned char* p, uint32_t* code, size_t* size) {
  if (p[0] == 0) return false;
  if (!textIsLead(TextCode::kShiftJis, p[0])) {
    *code = p[0];
    *size = 1;
    return true;
  }
  if (p[1] == 0) return false;
  *code = sjisToJis(p[0], p[1]);
  *size = 2;
  return true;
}

// ---- compiling ----------------------------------------------------------

struct Compiler {
  const unsigned char* p;
  uint32_t* code;
  size_t length;
};

void emit(Compiler& c, uint32_t w) { c.code[c.length++] = w; }

// Opens a gap of n words at index at (the words after it move up).
void insertAt(Compiler& c, size_t at, size_t n) {
  memmove(c.code + at + n, c.code + at, (c.length - at) * sizeof(uint32_t));
  c.length += n;
}

// n hex digits; stops (short) at the end of the pattern. A byte that is
// no hex digit is undefined there and taken as 0.
uint32_t readHex(Compiler& c, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n && *c.p; ++i) {
    int digit = hexValue(*c.p++);
    v = v * 16 + uint32_t(digit < 0 ? 0 : digit);
  }
  return v;
}

uint32_t shiftJisCode(uint32_t v) {
  unsigned char hi = (v >> 8) & 0xFF, lo = v & 0xFF;
  return textIsLead(TextCode::kShiftJis, hi) ? sjisToJis(hi, lo) : v;
}

// The letter escapes; every other escaped ASCII letter is its capital.
uint32_t letterEscape(Compiler& c, uint32_t letter) {
  switch (letter) {
    case 't': case 'T': return 9;
    case 'n': case 'N': return 10;
    case 'r': case 'R': return 13;
    case 'x': case 'X': return readHex(c, 2);
    case 'j': return readHex(c, 4);
    case 'J': return shiftJisCode(readHex(c, 4));
  }
  return letter <= 'z' ? uint32_t(asciiUpper(char(letter))) : letter;
}

// One character or escape at c.p (c.p past it). False at the end.
bool readMember(Compiler& c, uint32_t* code) {
  size_t size;
  if (!readChar(c.p, code, &size)) return false;
  c.p += size;
  if (*code != '\\') return true;
  if (!readChar(c.p, code, &size)) return false;  // escape cut short
  c.p += size;
  *code = letterEscape(c, *code);
  return true;
}

// After '-' that follows a plain member: turn that member into a range.
void compileRange(Compiler& c) {
  uint32_t first = c.code[c.length - 1], last;
  if (*c.p == ']' || !readMember(c, &last)) return;  // '-' before ']' dropped
  c.code[c.length - 1] = kRange;
  emit(c, first < last ? first : last);
  emit(c, first < last ? last : first);
}

// After '['. A leading '^' only marks the class negated.
void compileClass(Compiler& c) {
  size_t at = c.length;
  emit(c, kClass);
  emit(c, 0);
  emit(c, 0);
  bool plainBefore = false;
  for (bool first = true; *c.p && *c.p != ']'; first = false) {
    if (*c.p == '-' && plainBefore) {
      ++c.p;
      compileRange(c);
      plainBefore = false;
      continue;
    }
    uint32_t m;
    if (!readMember(c, &m)) break;
    if (first && m == '^') { c.code[at + 2] = 1; continue; }
    emit(c, m);
    plainBefore = true;
  }
  if (*c.p == ']') ++c.p;
  c.code[at + 1] = uint32_t(c.length - (at + 1));
}

void wrapRepeat(Compiler& c, size_t at, uint32_t op) {
  size_t x = c.length - at;
  insertAt(c, at, 2);
  c.code[at] = op;
  c.code[at + 1] = uint32_t(x + 3);
  emit(c, op);
  emit(c, uint32_t(-int32_t(x + 1)));
}

void compileGroup(Compiler& c);

// '|': what the group holds so far is the left branch; the rest of the
// group is the right one, and it ends the group.
void compileAlternative(Compiler& c, size_t groupStart) {
  size_t left = c.length - groupStart;
  insertAt(c, groupStart, 2);
  c.code[groupStart] = kAlt;
  c.code[groupStart + 1] = uint32_t(left + 3);
  emit(c, kJump);
  size_t past = c.length;
  emit(c, 0);
  compileGroup(c);
  c.code[past] = uint32_t(c.length - past);
}

// One element at c.p; false when it emitted nothing (end of pattern).
bool compileElement(Compiler& c) {
  unsigned char b = *c.p;
  if (b == '(') { ++c.p; compileGroup(c); return true; }
  if (b == '[') { ++c.p; compileClass(c); return true; }
  if (b == '.') { ++c.p; emit(c, kAny); return true; }
  if (b == '$') { ++c.p; emit(c, kEol); return true; }
  uint32_t code;
  if (!readMember(c, &code)) return false;
  emit(c, code);
  return true;
}

// Up to and including ')' or to the end of the pattern.
void compileGroup(Compiler& c) {
  size_t groupStart = c.length;
  size_t last = SIZE_MAX;  // start of the most recent element
  while (*c.p) {
    unsigned char b = *c.p;
    if (b == ')') { ++c.p; return; }
    if (b == '|') {
      ++c.p;
      if (c.length == groupStart) continue;  // nothing to the left: ignored
      compileAlternative(c, groupStart);
      return;
    }
    if (b == '*' || b == '+' || b == '?') {
      ++c.p;
      if (last != SIZE_MAX) wrapRepeat(c, last, kOp | b);
      continue;
    }
    size_t at = c.length;
    if (!compileElement(c)) return;
    last = at;
  }
}

// Each pattern byte emits at most four words, plus the end word.
uint32_t* compilePattern(const char* pattern, size_t* length) {
  size_t n = strlen(pattern);
  Compiler c{reinterpret_cast<const unsigned char*>(pattern), nullptr, 0};
  c.code = static_cast<uint32_t*>(malloc((4 * n + 4) * sizeof(uint32_t)));
  if (!c.code) return nullptr;
  if (*c.p == '^') { ++c.p; emit(c, kStart); }
  compileGroup(c);  // a top-level ')' ends the pattern
  emit(c, kEnd);
  *length = c.length;
  return c.code;
}

// ---- matching -----------------------------------------------------------

// An open choice: resume at pc, pos. Before resuming (or when only undoing,
// pc == kNoResume) the iteration start of one loop is put back.
struct Choice {
  uint32_t pc;
  int32_t slot;
  size_t pos;
  size_t old;
};
constexpr uint32_t kNoResume = UINT32_MAX;

struct Machine {
  const uint32_t* code;
  const unsigned char* subject;
  size_t* iterationStart;  // per loop, indexed by the pc of its first word
  Choice* stack;
  size_t depth, capacity;
  int32_t* enclosing;  // per word: the innermost '*' or '+' loop around it, or -1
  size_t* stateBase;   // per word: first state number (one per loop depth)
  size_t stateCount;   // states per subject position
  uint8_t* seen;       // bit per state and position already explored; or null
};

// What follows a state depends on pc, pos and on how many of the loops
// around pc began their current iteration at pos: those are always the
// innermost ones (a loop inside one that began at pos began there too), and
// every other loop-back will find its iteration consumed something. A
// state so described cannot come back inside its own exploration, so
// meeting it again means that exploration failed: cut it off. This keeps
// nested repetitions polynomial without changing any result.
size_t loopsBegunHere(const Machine& m, uint32_t pc, size_t pos) {
  size_t d = 0;
  for (int32_t loop = m.enclosing[pc]; loop >= 0 && m.iterationStart[loop] == pos;
       loop = m.enclosing[loop])
    ++d;
  return d;
}

bool seenBefore(Machine& m, uint32_t pc, size_t pos) {
  if (!m.seen) return false;
  size_t bit = pos * m.stateCount + m.stateBase[pc] + loopsBegunHere(m, pc, pos);
  uint8_t mask = uint8_t(1u << (bit & 7));
  if (m.seen[bit >> 3] & mask) return true;
  m.seen[bit >> 3] |= mask;
  return false;
}

bool push(Machine& m, uint32_t pc, int32_t slot, size_t pos) {
  if (m.depth == m.capacity) {
    if (m.capacity >= kPatternMaxChoices) return false;
    size_t grown = m.capacity ? m.capacity * 2 : 256;
    void* p = realloc(m.stack, grown * sizeof(Choice));
    if (!p) return false;
    m.stack = static_cast<Choice*>(p);
    m.capacity = grown;
  }
  size_t old = slot >= 0 ? m.iterationStart[slot] : 0;
  m.stack[m.depth++] = Choice{pc, slot, pos, old};
  if (slot >= 0) m.iterationStart[slot] = pos;
  return true;
}

// Back to the latest open choice; false when none is left.
bool backtrack(Machine& m, uint32_t* pc, size_t* pos) {
  while (m.depth > 0) {
    const Choice& e = m.stack[--m.depth];
    if (e.slot >= 0) m.iterationStart[e.slot] = e.old;
    if (e.pc == kNoResume) continue;
    *pc = e.pc;
    *pos = e.pos;
    return true;
  }
  return false;
}

bool classHas(const uint32_t* member, const uint32_t* end, uint32_t ch) {
  while (member < end) {
    if (*member == kRange) {
      if (ch >= member[1] && ch <= member[2]) return true;
      member += 3;
    } else if (*member++ == ch) {
      return true;
    }
  }
  return false;
}

// The elements that consume a character: literal, '.', '$' as a literal,
// class. Advances pc and pos, or gives false.
bool stepChar(const Machine& m, uint32_t* pc, size_t* pos) {
  uint32_t w = m.code[*pc], ch;
  size_t size;
  if (!readChar(m.subject + *pos, &ch, &size)) return false;
  if (w == kClass) {
    const uint32_t* skip = m.code + *pc + 1;
    bool in = classHas(skip + 2, skip + *skip, ch);
    if (in == (skip[1] != 0)) return false;
    *pc += 1 + *skip;
  } else {
    if (w == kEol) w = '$';
    if (w != kAny && w != ch) return false;
    *pc += 1;
  }
  *pos += size;
  return true;
}

// A repetition word: entering the construct (fwd > 0) or its loop-back.
bool stepRepeat(Machine& m, uint32_t* pc, size_t pos) {
  uint32_t at = *pc, op = m.code[at] & 0xFF;
  int32_t off = int32_t(m.code[at + 1]);
  if (off > 0) {
    uint32_t past = at + 1 + uint32_t(off);
    *pc = at + 2;
    if (op == '+') return push(m, kNoResume, int32_t(at), pos);
    return push(m, past, op == '*' ? int32_t(at) : -1, pos);
  }
  uint32_t entry = at + 1 + uint32_t(off) - 2;
  *pc = at + 2;
  if (op == '?' || m.iterationStart[entry] == pos) return true;
  if (!push(m, at + 2, int32_t(entry), pos)) return false;
  *pc = entry + 2;
  return true;
}

enum { kFail, kGoOn, kMatched, kGaveUp };

// One step of the machine at *pc, *pos.
int step(Machine& m, uint32_t* pc, size_t* pos) {
  if (seenBefore(m, *pc, *pos)) return kFail;
  uint32_t w = m.code[*pc];
  if (w == kEnd) return kMatched;
  if (w == kEol && m.code[*pc + 1] == kEnd) {  // '$' anchors only when last
    uint32_t ch;
    size_t size;
    if (readChar(m.subject + *pos, &ch, &size)) return kFail;
    *pc += 1;
    return kGoOn;
  }
  if (w == kAlt) {
    if (!push(m, *pc + 1 + m.code[*pc + 1], -1, *pos)) return kGaveUp;
    *pc += 2;
    return kGoOn;
  }
  if (w == kJump) { *pc += 1 + m.code[*pc + 1]; return kGoOn; }
  if (isRepeat(w)) return stepRepeat(m, pc, *pos) ? kGoOn : kGaveUp;
  return stepChar(m, pc, pos) ? kGoOn : kFail;
}

// Runs the program from pc at pos; *end gets where the match stops.
int run(Machine& m, uint32_t pc, size_t pos, size_t* end) {
  m.depth = 0;
  for (;;) {
    int r = step(m, &pc, &pos);
    if (r == kMatched) { *end = pos; return kMatched; }
    if (r == kGaveUp) return kGaveUp;
    if (r == kFail && !backtrack(m, &pc, &pos)) return kFail;
  }
}

int countChars(const unsigned char* s, size_t from, size_t to) {
  int n = 0;
  uint32_t code;
  size_t size;
  for (size_t i = from; i < to && readChar(s + i, &code, &size); i += size) ++n;
  return n;
}

void fillResult(PatternMatch* r, const unsigned char* s, size_t start, size_t end) {
  r->byteOffset = int(start);
  r->byteLength = int(end - start);
  r->charOffset = countChars(s, 0, start);
  r->charLength = countChars(s, start, end);
}

// Leftmost start first; anchored programs try the start only.
int search(Machine& m, PatternMatch* result) {
  bool anchored = m.code[0] == kStart;
  uint32_t pc0 = anchored ? 1 : 0;
  uint32_t code;
  size_t size, end;
  for (size_t start = 0;; start += size) {
    int r = run(m, pc0, start, &end);
    if (r == kMatched) { fillResult(result, m.subject, start, end); return 1; }
    if (r == kGaveUp || anchored || !readChar(m.subject + start, &code, &size)) return 0;
  }
}

// Words of a construct lie between its entry and the word past it, so
// marking the loops in program order leaves the innermost one on each word.
void markLoops(const uint32_t* code, size_t length, int32_t* enclosing) {
  for (size_t pc = 0; pc < length; ++pc) enclosing[pc] = -1;
  for (size_t pc = 0; pc < length; pc += 1) {
    uint32_t w = code[pc];
    if (w == kClass) { pc += code[pc + 1]; continue; }
    if (w == kAlt || w == kJump) { pc += 1; continue; }
    if (!isRepeat(w)) continue;
    int32_t off = int32_t(code[pc + 1]);
    if (off > 0 && w != (kOp | '?'))
      for (size_t i = pc + 2; i < pc + 1 + size_t(off); ++i) enclosing[i] = int32_t(pc);
    pc += 1;
  }
}

// Per word, one state for each count of loops around it that began at the
// current position (0 to its depth).
size_t numberStates(const int32_t* enclosing, size_t length, size_t* base) {
  size_t next = 0;
  for (size_t pc = 0; pc < length; ++pc) {
    base[pc] = next;
    size_t depth = 0;
    for (int32_t loop = enclosing[pc]; loop >= 0; loop = enclosing[loop]) ++depth;
    next += depth + 1;
  }
  return next;
}

// The visited set only saves time; past its bound the search runs without.
uint8_t* newSeenSet(size_t states, size_t subjectLength) {
  size_t bits = states * (subjectLength + 1);
  if (bits / states != subjectLength + 1 || bits > kPatternMaxSeenBits) return nullptr;
  return static_cast<uint8_t*>(calloc(bits / 8 + 1, 1));
}

}  // namespace

int matchPattern(PatternMatch* result, const char* subject, const char* pattern) {
  size_t length;
  uint32_t* code = compilePattern(pattern, &length);
  if (!code) return 0;
  size_t* starts = static_cast<size_t*>(calloc(length, sizeof(size_t)));
  int32_t* enclosing = static_cast<int32_t*>(malloc(length * sizeof(int32_t)));
  size_t* base = static_cast<size_t*>(malloc(length * sizeof(size_t)));
  int found = 0;
  if (starts && enclosing && base) {
    markLoops(code, length, enclosing);
    size_t states = numberStates(enclosing, length, base);
    Machine m{code, reinterpret_cast<const unsigned char*>(subject), starts, nullptr, 0, 0,
              enclosing, base, states, newSeenSet(states, strlen(subject))};
    found = search(m, result);
    free(m.stack);
    free(m.seen);
  }
  free(base);
  free(enclosing);
  free(starts);
  free(code);
  return found;
}
