#include "companions/moji/styles.h"

#include <algorithm>

namespace {

constexpr unsigned char kLastOpenInRow = 0x08;  // then kAttrMore at 0x0B
constexpr unsigned char kMoreOpener = 0x0B;
static_assert(kStyleOpenFirst + kAttrDeleted == kLastOpenInRow && kAttrMore + 1 == kAttrKindCount,
              "one opener byte a kind");

bool isOpener(unsigned char b) { return (b >= kStyleOpenFirst && b <= kLastOpenInRow) || b == kMoreOpener; }
bool isDigitByte(unsigned char b) { return b >= kStyleDigitFirst && b < kStyleDigitFirst + 10; }

AttributeKind kindOf(unsigned char opener) {
  return opener == kMoreOpener ? kAttrMore : AttributeKind(opener - kStyleOpenFirst);
}

// The length of the opener at s[i] (its byte and its digits).
size_t openerLength(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && isDigitByte(uint8_t(s[j]))) ++j;
  return j - i;
}

}  // namespace

std::string styleOpener(AttributeKind kind, uint32_t number) {
  std::string o(1, char(kind == kAttrMore ? kMoreOpener : kStyleOpenFirst + kind));
  if (kind != kAttrLink) return o;
  for (char d : std::to_string(number)) o.push_back(char(kStyleDigitFirst + (d - '0')));
  return o;
}

std::vector<std::string> openStylesAt(const std::string& line, size_t end) {
  std::vector<std::string> open;
  for (size_t i = 0; i < end && i < line.size();) {
    auto b = uint8_t(line[i]);
    if (isOpener(b)) {
      size_t n = openerLength(line, i);
      open.push_back(line.substr(i, n));
      i += n;
      continue;
    }
    if (b == kStyleClose && !open.empty()) open.pop_back();
    ++i;
  }
  return open;
}

void dropEmptyStyles(std::string* line, size_t from) {
  std::string& s = *line;
  std::string out(s, 0, std::min(from, s.size()));
  // Each open run: where its opener stands in out, and whether a
  // character followed it.
  struct Open {
    size_t at;
    bool filled;
  };
  std::vector<Open> open;
  for (size_t i = out.size(); i < s.size();) {
    auto b = uint8_t(s[i]);
    if (isOpener(b)) {
      size_t n = openerLength(s, i);
      open.push_back({out.size(), false});
      out.append(s, i, n);
      i += n;
      continue;
    }
    if (b == kStyleClose && !open.empty()) {
      Open o = open.back();
      open.pop_back();
      if (o.filled) out.push_back(char(b));
      else out.resize(o.at);  // nothing inside: nor the runs opened in it
      ++i;
      continue;
    }
    if (!isStyleByte(b))
      for (Open& o : open) o.filled = true;
    out.push_back(char(b));
    ++i;
  }
  s.swap(out);
}

size_t trimBlanksKeepingStyles(std::string* line, size_t from) {
  std::string& s = *line;
  size_t end = s.size(), blanks = 0;
  std::string kept;
  while (end > from && (s[end - 1] == ' ' || isStyleByte(uint8_t(s[end - 1])))) {
    if (s[end - 1] == ' ') ++blanks;
    else kept.push_back(s[end - 1]);
    --end;
  }
  s.resize(end);
  s.append(kept.rbegin(), kept.rend());
  return blanks;
}

void takeStyles(const LayoutCode& layout, std::vector<std::string>* lines, std::vector<StyleRun>* runs) {
  LayoutCode plain = layout;
  plain.styled = false;
  std::string text;
  std::vector<size_t> open;  // indexes into runs
  for (size_t row = 0; row < lines->size(); ++row) {
    std::string& line = (*lines)[row];
    if (styleBytesIn(line.data(), line.size()) == 0) continue;
    text.clear();
    open.clear();
    size_t first = runs->size();  // this row's runs start here
    size_t column = 0, measured = 0;  // text[0, measured) is counted in column
    auto here = [&] {
      column += layoutColumns(plain, text.data() + measured, text.size() - measured);
      measured = text.size();
      return column;
    };
    for (size_t i = 0; i < line.size();) {
      auto b = uint8_t(line[i]);
      if (isOpener(b)) {
        size_t n = openerLength(line, i);
        uint32_t number = 0;
        for (size_t k = i + 1; k < i + n; ++k) number = number * 10 + uint32_t(uint8_t(line[k]) - kStyleDigitFirst);
        open.push_back(runs->size());
        runs->push_back(StyleRun{row, here(), 0, kindOf(b), number});
        i += n;
        continue;
      }
      if (b == kStyleClose) {
        if (!open.empty()) {
          (*runs)[open.back()].to = here();
          open.pop_back();
        }
        ++i;
        continue;
      }
      if (!isStyleByte(b)) text.push_back(char(b));
      ++i;
    }
    for (size_t k : open) (*runs)[k].to = here();
    // A link's run opened again where it stopped is one run.
    for (size_t k = first; k < runs->size(); ++k)
      for (size_t j = first; j < k; ++j) {
        StyleRun &a = (*runs)[j], &b = (*runs)[k];
        if (a.kind == b.kind && a.number == b.number && a.to == b.from && b.to > b.from) {
          a.to = b.to;
          b.to = b.from;
        }
      }
    line.swap(text);
  }
  std::erase_if(*runs, [](const StyleRun& r) { return r.to <= r.from; });
}

std::string attributeLines(const std::vector<StyleRun>& runs) {
  std::string out;
  for (const StyleRun& r : runs) {
    out += std::to_string(r.row) + ' ' + std::to_string(r.from) + ' ' + std::to_string(r.to) + ' ' +
           kAttributeKindNames[r.kind];
    if (r.kind == kAttrLink) out += ' ' + std::to_string(r.number);
    out += '\n';
  }
  return out;
}
