// Line filling: widths are columns, counted as the layout code measures
// its characters (in Shift_JIS a byte is a column).
#include "companions/moji/flow.h"

#include <algorithm>
#include <bitset>
#include <new>

#include "companions/moji/memory_bound.h"
#include "companions/moji/styles.h"
#include "companions/moji/textcode.h"

void Lines::add(std::string line) {
  // Past its share of the bound the page ends here; a list about to grow
  // needs its new block beside the old and room to grow once more.
  if (walkMemoryShort()) return;
  if (lines.size() == lines.capacity() && !walkMayGrow(lines.capacity() * 4 * sizeof(std::string))) return;
  if (blankOwed) lines.emplace_back();
  blankOwed = false;
  lines.push_back(std::move(line));
}

void Lines::settle(size_t row) {
  for (std::string& name : waiting) anchors.push_back(Anchor{std::move(name), row});
  waiting.clear();
}

namespace {

// Japanese line-breaking classes, as Unicode; looked up in CP932 for the
// Shift_JIS rendering, by code point for the UTF-8 one.
const char kNoStartChars[] =
    "、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～…‥〃）］｝〉》」』】〕〙〗’”"
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ％℃°′″"
    "｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ";
const char kNoEndChars[] = "（［｛〈《「『【〔〘〖‘“｢￥＄＃";

// Indexed by the CP932 code (lead and trail, or the single byte) and by
// the code point (all of the characters above are in the BMP).
struct ClassTable {
  std::bitset<65536> noStart, noEnd, unicodeNoStart, unicodeNoEnd;
};

// Characters CP932 lacks are left out of its sets (their stand-in, the
// geta mark, is an ordinary character).
void fill(std::bitset<65536>& set, std::bitset<65536>& unicode, const char* utf8) {
  for (size_t i = 0, n = std::char_traits<char>::length(utf8); i < n;) {
    uint32_t cp;
    i += readUtf8(utf8 + i, n - i, &cp);
    unicode.set(cp);
    uint8_t b[kTextCharMax];
    size_t k = textEncodeChar(TextCode::kShiftJis, cp, b);
    if (k == 2) set.set(b[0] << 8 | b[1]);
    else if (k == 1) set.set(b[0]);
  }
}

const ClassTable* buildClasses() {
  ClassTable* t = new (std::nothrow) ClassTable;
  if (!t) return nullptr;
  fill(t->noStart, t->unicodeNoStart, kNoStartChars);
  fill(t->noEnd, t->unicodeNoEnd, kNoEndChars);
  return t;
}

const ClassTable& classes() {
  static const ClassTable kNone;
  static const ClassTable* t = buildClasses();  // built once, kept for the run
  // If the table could not be allocated both sets are empty: lines still wrap, but double-byte
  // punctuation is then classed as plain Wide.
  return t ? *t : kNone;
}

bool isWide(CharClass c) { return c == CharClass::Wide || c == CharClass::NoStart || c == CharClass::NoEnd; }
bool noStart(CharClass c) { return c == CharClass::NoStart || c == CharClass::NarrowNoStart; }
bool noEnd(CharClass c) { return c == CharClass::NoEnd || c == CharClass::NarrowNoEnd; }

// May a line end between a and b?
bool breakable(CharClass a, CharClass b) {
  if (a == CharClass::None || a == CharClass::Space) return false;
  if (noStart(b) || noEnd(a)) return false;
  // Two narrow characters do not part here, which keeps words whole; a letter next to a kanji may.
  return isWide(a) || isWide(b);
}

// Japanese and Chinese text: the kana, the ideographs and their
// punctuation, and the full-width forms (not the Hangul compatibility
// letters among them).
bool closesUp(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0xA4CF && !(cp >= 0x3130 && cp <= 0x318F)) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

CharClass narrowClass(unsigned char b) {
  switch (b) {
    case ')': case ']': case '}': case ',': case '.': case ';': case ':': case '!': case '?':
      return CharClass::NarrowNoStart;
    case '(': case '[': case '{':
      return CharClass::NarrowNoEnd;
    default: return CharClass::Narrow;
  }
}

// A character of the UTF-8 rendering: wide when it is of Japanese or
// Chinese text and East Asian Wide (half-width katakana as the wide ones).
CharClass unicodeClass(uint32_t cp, int eastAsianWidth) {
  const ClassTable& t = classes();
  bool ns = cp < 0x10000 && t.unicodeNoStart.test(cp), ne = cp < 0x10000 && t.unicodeNoEnd.test(cp);
  bool kana = cp >= 0xFF61 && cp <= 0xFF9F;
  if (kana || (eastAsianWidth == 2 && closesUp(cp)))
    return ns ? CharClass::NoStart : ne ? CharClass::NoEnd : CharClass::Wide;
  return ns ? CharClass::NarrowNoStart : ne ? CharClass::NarrowNoEnd : CharClass::Narrow;
}

uint32_t decodeUtf8(const char* s, size_t n) {
  uint32_t cp;
  readUtf8(s, n, &cp);
  return cp;
}

// One character put: its bytes, columns and class.
struct Piece {
  size_t length, columns;
  CharClass kind;
};

Piece pieceAt(const LayoutCode& layout, const char* s, size_t n) {
  // ASCII is one byte and one column in either code.
  auto b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return {1, 1, narrowClass(b)};
  if (layout.code == TextCode::kShiftJis) {
    size_t len = textStepLength(TextCode::kShiftJis, s, n);
    return {len, len, classify(s, len)};
  }
  size_t len = textCharLength(TextCode::kUtf8, s, n);
  if (len == 1) return {1, 1, CharClass::Narrow};
  uint32_t cp = decodeUtf8(s, len);
  int w = textCodePointWidth(cp);
  size_t columns = w == 1 && layout.ambiguousWide ? size_t(textCodePointWidth(cp, true)) : size_t(w);
  return {len, columns, unicodeClass(cp, w)};
}

// The columns of text put in the line (hard spaces one each, style bytes
// none), as put counted them.
size_t measured(const LayoutCode& layout, const std::string& text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    if (isStyleByte(uint8_t(text[i]))) {
      ++i;
      continue;
    }
    Piece p = pieceAt(layout, text.data() + i, text.size() - i);
    columns += p.columns;
    i += p.length;
  }
  return columns;
}

}  // namespace

CharClass classify(const char* s, size_t n, TextCode code) {
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (n == 1 && !textIsKana(code, b)) return narrowClass(b);
  if (code == TextCode::kUtf8) {
    uint32_t cp = decodeUtf8(s, n);
    return unicodeClass(cp, textCodePointWidth(cp));
  }
  if (n == 1) {
    // Half-width katakana behave like the wide ones.
    return classes().noStart.test(b) ? CharClass::NoStart : classes().noEnd.test(b) ? CharClass::NoEnd : CharClass::Wide;
  }
  unsigned code2 = b << 8 | static_cast<unsigned char>(s[1]);
  if (classes().noStart.test(code2)) return CharClass::NoStart;
  if (classes().noEnd.test(code2)) return CharClass::NoEnd;
  return CharClass::Wide;
}

void Flow::startLine() {
  size_t lead = indent;
  std::string marker;
  marker.swap(prefix);
  size_t markerColumns = layoutColumns(layout, marker);
  if (markerColumns > lead) lead = markerColumns;
  line.assign(lead - markerColumns, ' ');
  line += marker;
  columns = lead;
  demand(lead);  // a marker wider than the line is cut with it
  textStart = line.size();
  styleBytes = 0;
  segStart = 0;
  breakAt = -1;
  prev = CharClass::None;
  started = true;
}

// A line put away unwritten: runs opened in it wait for the next.
void Flow::clearLine() {
  line.clear();
  columns = 0;
  started = false;
  stylesInLine = 0;
  styleBytes = 0;
  preBlanks = 0;
}

void Flow::noteSegment(size_t end) {
  if (end > segStart && end - segStart > maxWord) maxWord = end - segStart;
}

// Trailing blanks go; style bytes among them stay, in their order.
void Flow::trimLine() {
  size_t end = line.size();
  if (styleBytes == 0) {
    while (end > textStart && line[end - 1] == ' ') --end;
    columns -= line.size() - end;  // a blank is one column
    line.resize(end);
    return;
  }
  columns -= trimBlanksKeepingStyles(&line, textStart);
}

void Flow::emit() {
  trimLine();
  if (stylesInLine > 0 || styleBytes > 0) {
    line.append(stylesInLine, char(kStyleClose));
    dropEmptyStyles(&line, textStart);
  }
  stylesInLine = 0;
  styleBytes = 0;
  if (measuring) {
    noteSegment(columns);
    if (columns > maxLine) maxLine = columns;
  }
  for (char& c : line)
    if (c == kHardSpace) c = ' ';
  if (out) {
    for (auto& a : lineAnchors) out->anchors.push_back(Anchor{std::move(a.first), out->nextRow()});
    out->add(line);  // a copy of its size; line keeps its room for the next
  }
  lineAnchors.clear();
  line.clear();
  columns = 0;
  started = false;
}

void Flow::wrap() {
  if (breakAt > static_cast<long>(textStart)) {
    size_t cut = static_cast<size_t>(breakAt) + breakSkip;
    std::string rest = line.substr(cut);
    size_t restColumns = columns - (breakColumn + breakSkip);
    CharClass last = prev;
    // Anchors in the part carried down go down with it, and so do the
    // runs open at the break.
    std::vector<std::pair<std::string, size_t>> carried;
    std::erase_if(lineAnchors, [&](auto& a) {
      return a.second >= cut && (carried.emplace_back(std::move(a.first), a.second - cut), true);
    });
    std::vector<std::string> open;
    if (styleBytes > 0) open = openStylesAt(line, static_cast<size_t>(breakAt));
    size_t inLine = stylesInLine;
    stylesInLine = open.size();
    line.resize(breakAt);
    columns = breakColumn;
    emit();
    startLine();
    for (auto& a : carried) lineAnchors.emplace_back(std::move(a.first), a.second + line.size());
    for (const std::string& o : open) line += o;
    line += rest;
    styleBytes = styleBytesIn(line.data() + textStart, line.size() - textStart);
    stylesInLine = inLine;
    columns += restColumns;
    if (!rest.empty()) prev = last;
  } else {
    emit();
    startLine();
  }
}

// A preformatted row that would pass the width: what stands past its last
// column but one goes on in the next row, and the mark takes that column.
void Flow::cutPre() {
  size_t at = textStart, used = measured(layout, line.substr(0, textStart));
  for (size_t i = textStart; i < line.size();) {
    if (isStyleByte(uint8_t(line[i]))) {
      ++i;
      continue;
    }
    Piece p = pieceAt(layout, line.data() + i, line.size() - i);
    if (used + p.columns > width - 1 && at > textStart) break;
    used += p.columns;
    i += p.length;
    at = i;
  }
  std::string rest = line.substr(at);
  CharClass last = prev;
  std::vector<std::pair<std::string, size_t>> carried;
  std::erase_if(lineAnchors, [&](auto& a) {
    return a.second >= at && (carried.emplace_back(std::move(a.first), a.second - at), true);
  });
  std::vector<std::string> open;
  if (styleBytes > 0) open = openStylesAt(line, at);
  size_t inLine = stylesInLine;
  line.resize(at);
  if (used < width - 1) line.append(width - 1 - used, ' ');
  line.append(open.size(), char(kStyleClose));
  bool styled = layout.styled;
  if (styled) line += styleOpener(kAttrMore);
  line.push_back(kMoreMark);
  if (styled) line.push_back(char(kStyleClose));
  styleBytes = styleBytesIn(line.data() + textStart, line.size() - textStart);
  stylesInLine = 0;
  columns = width;
  emit();
  startLine();
  for (auto& a : carried) lineAnchors.emplace_back(std::move(a.first), a.second + line.size());
  for (const std::string& o : open) line += o;
  line += rest;
  styleBytes = styleBytesIn(line.data() + textStart, line.size() - textStart);
  stylesInLine = inLine;
  columns += measured(layout, rest);
  if (!rest.empty()) prev = last;
}

void Flow::flushSpace(CharClass next) {
  if (!pendingSpace) return;
  pendingSpace = false;
  // A line break between two Japanese characters is no word space.
  if (pendingNewlineSpace && isWide(prev) && isWide(next)) return;
  if (!started || !hasText() || prev == CharClass::Space) return;
  // No room for the space: the line ends here, at the space itself.
  demand(columns + 1);
  if (!measuring && columns + 1 > width) {
    emit();
    return startLine();
  }
  noteSegment(columns);
  breakAt = static_cast<long>(line.size());
  breakColumn = columns;
  breakSkip = 1;
  line.push_back(' ');
  ++columns;
  segStart = columns;
  prev = CharClass::Space;
}

void Flow::writeOpeners() {
  for (size_t i = stylesInLine; i < styles.size(); ++i) {
    line += styles[i];
    styleBytes += styles[i].size();
  }
  stylesInLine = styles.size();
}

void Flow::openStyle(std::string opener) { styles.push_back(std::move(opener)); }

void Flow::closeStyle() {
  if (styles.empty()) return;
  if (stylesInLine == styles.size()) {
    line.push_back(char(kStyleClose));
    ++styleBytes;
    --stylesInLine;
  }
  styles.pop_back();
}

// Blanks that stood past the width are text once more text follows: the
// row is cut, and they go on in the next.
void Flow::putPreBlanks() {
  for (; preBlanks > 0; --preBlanks) {
    if (columns + 1 > width && hasText()) cutPre();
    if (stylesInLine < styles.size()) writeOpeners();
    line.push_back(' ');
    ++columns;
  }
}

void Flow::put(const char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    Piece p = pieceAt(layout, s + i, n - i);
    // A mark that combines with the character before it stays with it.
    if (p.columns == 0 && !pendingSpace && started && hasText()) {
      line.append(s + i, p.length);
      i += p.length;
      continue;
    }
    CharClass c = p.kind;
    flushSpace(c);
    if (!started) startLine();
    demand(columns + p.columns);
    if (pre && !measuring) {
      // A blank past the edge shows only if text comes after it.
      if (columns + p.columns > width && hasText() && p.length == 1 && s[i] == ' ') {
        ++preBlanks;
        ++i;
        continue;
      }
      putPreBlanks();
      while (columns + p.columns > width && hasText()) cutPre();
    } else {
      if (!pre && !glue && !unbroken && hasText() && breakable(prev, c)) {
        noteSegment(columns);
        breakAt = static_cast<long>(line.size());
        breakColumn = columns;
        breakSkip = 0;
        segStart = columns;
      }
      // The text carried down by a wrap may itself fill the line.
      while (!measuring && columns + p.columns > width && hasText()) wrap();
    }
    if (stylesInLine < styles.size()) writeOpeners();
    if (out && !out->waiting.empty()) {
      for (std::string& name : out->waiting) lineAnchors.emplace_back(std::move(name), line.size());
      out->waiting.clear();
    }
    line.append(s + i, p.length);
    columns += p.columns;
    prev = c;
    glue = false;
    i += p.length;
    if (!pre && p.length == 1 && !isWide(c)) i += putAsciiRun(s + i, n - i);
  }
}

// The printable ASCII that follows a narrow character, as much of it as
// fits the line, goes in at once: no break falls between two narrow
// characters, the line's runs and anchors are in place since the one
// before, and what does not fit goes the way of put.
size_t Flow::putAsciiRun(const char* s, size_t n) {
  size_t room = measuring ? n : width > columns ? width - columns : 0, run = 0;
  while (run < n && run < room && static_cast<unsigned char>(s[run]) - 0x21u < 0x5Eu) ++run;
  if (run == 0) return 0;
  line.append(s, run);
  columns += run;
  demand(columns);
  prev = narrowClass(static_cast<unsigned char>(s[run - 1]));
  return run;
}

void Flow::space(bool hadNewline) {
  if (pre) return put(" ", 1);
  // Joined runs count as a line break only if each had one: a blank, then a newline, still leaves
  // a space between two kanji.
  if (!pendingSpace) pendingNewlineSpace = hadNewline;
  else pendingNewlineSpace = pendingNewlineSpace && hadNewline;
  pendingSpace = true;
}

void Flow::breakHere() {
  pendingSpace = false;
  if (!started || !hasText()) return;
  noteSegment(columns);
  breakAt = static_cast<long>(line.size());
  breakColumn = columns;
  breakSkip = 0;
  segStart = columns;
}

void Flow::newline() {
  pendingSpace = false;
  preBlanks = 0;  // blanks at a line's end show nothing
  if (!started) startLine();
  emit();
}

void Flow::endLine() {
  pendingSpace = false;
  if (started && (hasText() || columns > indent)) emit();
  else if (!prefix.empty()) { startLine(); emit(); }
  clearLine();
}

void Flow::endBlockLine() {
  if (started || prefix.empty()) return endLine();
  pendingSpace = false;
}

void Flow::measureWaitingMarker() {
  if (started || prefix.empty()) return;
  size_t lead = std::max(indent, layoutColumns(layout, prefix));
  if (lead > maxLine) maxLine = lead;
  if (lead > maxWord) maxWord = lead;
}

void Flow::box(size_t minWidth, size_t maxWidth) {
  if (indent + maxWidth > maxLine) maxLine = indent + maxWidth;
  if (indent + minWidth > maxWord) maxWord = indent + minWidth;
}
