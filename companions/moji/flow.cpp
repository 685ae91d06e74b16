// Line filling in CP932 bytes: a byte is a column, so widths are lengths.
#include "companions/moji/flow.h"

#include <bitset>
#include <new>

#include "companions/moji/textcode.h"

void Lines::add(std::string line) {
  if (blankOwed) lines.emplace_back();
  blankOwed = false;
  lines.push_back(std::move(line));
}

void Lines::settle(size_t row) {
  for (std::string& name : waiting) anchors.push_back(Anchor{std::move(name), row});
  waiting.clear();
}

namespace {

// Japanese line-breaking classes, as Unicode; looked up in CP932.
const char kNoStartChars[] =
    "、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐～…‥〃）］｝〉》」』】〕〙〗’”"
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ％℃°′″"
    "｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ";
const char kNoEndChars[] = "（［｛〈《「『【〔〘〖‘“｢￥＄＃";

struct ClassTable {
  std::bitset<65536> noStart, noEnd;
};

// Characters CP932 lacks are left out (their stand-in, the geta mark, is
// an ordinary character).
void fill(std::bitset<65536>& set, const char* utf8) {
  for (size_t i = 0, n = std::char_traits<char>::length(utf8); i < n;) {
    uint32_t cp;
    i += readUtf8(utf8 + i, n - i, &cp);
    uint8_t b[kTextCharMax];
    size_t k = textEncodeChar(kMojiTextCode, cp, b);
    if (k == 2) set.set(b[0] << 8 | b[1]);
    else if (k == 1) set.set(b[0]);
  }
}

const ClassTable* buildClasses() {
  ClassTable* t = new (std::nothrow) ClassTable;
  if (!t) return nullptr;
  fill(t->noStart, kNoStartChars);
  fill(t->noEnd, kNoEndChars);
  return t;
}

const ClassTable& classes() {
  static const ClassTable kNone;
  static const ClassTable* t = buildClasses();  // built once, kept for the run
  return t ? *t : kNone;
}

bool isWide(CharClass c) { return c == CharClass::Wide || c == CharClass::NoStart || c == CharClass::NoEnd; }
bool noStart(CharClass c) { return c == CharClass::NoStart || c == CharClass::NarrowNoStart; }
bool noEnd(CharClass c) { return c == CharClass::NoEnd || c == CharClass::NarrowNoEnd; }

// May a line end between a and b?
bool breakable(CharClass a, CharClass b) {
  if (a == CharClass::None || a == CharClass::Space) return false;
  if (noStart(b) || noEnd(a)) return false;
  return isWide(a) || isWide(b);
}

}  // namespace

CharClass classify(const char* s, size_t n) {
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (n == 1) {
    switch (b) {
      case ')': case ']': case '}': case ',': case '.': case ';': case ':': case '!': case '?':
        return CharClass::NarrowNoStart;
      case '(': case '[': case '{':
        return CharClass::NarrowNoEnd;
      default: break;
    }
    if (!textIsKana(kMojiTextCode, b)) return CharClass::Narrow;
    // Half-width katakana behave like the wide ones.
    return classes().noStart.test(b) ? CharClass::NoStart : classes().noEnd.test(b) ? CharClass::NoEnd : CharClass::Wide;
  }
  unsigned code = b << 8 | static_cast<unsigned char>(s[1]);
  if (classes().noStart.test(code)) return CharClass::NoStart;
  if (classes().noEnd.test(code)) return CharClass::NoEnd;
  return CharClass::Wide;
}

void Flow::startLine() {
  size_t lead = indent;
  std::string marker;
  marker.swap(prefix);
  if (marker.size() > lead) lead = marker.size();
  line.assign(lead - marker.size(), ' ');
  line += marker;
  textStart = line.size();
  segStart = 0;
  breakAt = -1;
  prev = CharClass::None;
  started = true;
}

void Flow::noteSegment(size_t end) {
  if (end > segStart && end - segStart > maxWord) maxWord = end - segStart;
}

void Flow::emit() {
  size_t end = line.size();
  while (end > textStart && line[end - 1] == ' ') --end;
  line.resize(end);
  if (measuring) {
    noteSegment(end);
    if (end > maxLine) maxLine = end;
  }
  for (char& c : line)
    if (c == kHardSpace) c = ' ';
  if (out) {
    for (auto& a : lineAnchors) out->anchors.push_back(Anchor{std::move(a.first), out->nextRow()});
    out->add(std::move(line));
  }
  lineAnchors.clear();
  line.clear();
  started = false;
}

void Flow::wrap() {
  if (breakAt > static_cast<long>(textStart)) {
    size_t cut = static_cast<size_t>(breakAt) + breakSkip;
    std::string rest = line.substr(cut);
    CharClass last = prev;
    // Anchors in the part carried down go down with it.
    std::vector<std::pair<std::string, size_t>> carried;
    std::erase_if(lineAnchors, [&](auto& a) {
      return a.second >= cut && (carried.emplace_back(std::move(a.first), a.second - cut), true);
    });
    line.resize(breakAt);
    emit();
    startLine();
    for (auto& a : carried) lineAnchors.emplace_back(std::move(a.first), a.second + line.size());
    line += rest;
    if (!rest.empty()) prev = last;
  } else {
    emit();
    startLine();
  }
}

void Flow::flushSpace(CharClass next) {
  if (!pendingSpace) return;
  pendingSpace = false;
  // A line break between two Japanese characters is no word space.
  if (pendingNewlineSpace && isWide(prev) && isWide(next)) return;
  if (!started || line.size() <= textStart || prev == CharClass::Space) return;
  // No room for the space: the line ends here, at the space itself.
  if (!measuring && line.size() + 1 > width) {
    emit();
    return startLine();
  }
  noteSegment(line.size());
  breakAt = static_cast<long>(line.size());
  breakSkip = 1;
  line.push_back(' ');
  segStart = line.size();
  prev = CharClass::Space;
}

void Flow::put(const char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    size_t len = textStepLength(kMojiTextCode, s + i, n - i);
    CharClass c = classify(s + i, len);
    flushSpace(c);
    if (!started) startLine();
    if (!pre && !glue && line.size() > textStart && breakable(prev, c)) {
      noteSegment(line.size());
      breakAt = static_cast<long>(line.size());
      breakSkip = 0;
      segStart = line.size();
    }
    // The text carried down by a wrap may itself fill the line.
    while (!measuring && line.size() + len > width && line.size() > textStart) wrap();
    if (out && !out->waiting.empty()) {
      for (std::string& name : out->waiting) lineAnchors.emplace_back(std::move(name), line.size());
      out->waiting.clear();
    }
    line.append(s + i, len);
    prev = c;
    glue = false;
    i += len;
  }
}

void Flow::space(bool hadNewline) {
  if (pre) return put(" ", 1);
  if (!pendingSpace) pendingNewlineSpace = hadNewline;
  else pendingNewlineSpace = pendingNewlineSpace && hadNewline;
  pendingSpace = true;
}

void Flow::breakHere() {
  pendingSpace = false;
  if (!started || line.size() <= textStart) return;
  noteSegment(line.size());
  breakAt = static_cast<long>(line.size());
  breakSkip = 0;
  segStart = line.size();
}

void Flow::newline() {
  pendingSpace = false;
  if (!started) startLine();
  emit();
}

void Flow::endLine() {
  pendingSpace = false;
  if (started && (line.size() > textStart || textStart > indent)) emit();
  else if (!prefix.empty()) { startLine(); emit(); }
  line.clear();
  started = false;
}

void Flow::endBlockLine() {
  if (started || prefix.empty()) return endLine();
  pendingSpace = false;
}

void Flow::box(size_t minWidth, size_t maxWidth) {
  if (indent + maxWidth > maxLine) maxLine = indent + maxWidth;
  if (indent + minWidth > maxWord) maxWord = indent + minWidth;
}
