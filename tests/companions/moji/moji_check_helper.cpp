/*
 * Renders a page through the converter and judges the result by rules that need no expected file.
 * The tags of the page source tell which marks must show. The rendering is then read character by
 * character in its own code, and line widths, bytes, and the count and order of marks are compared
 * with that. Problems come back as lines of text, so an empty list means that the checks passed.
 * Other helpers number the links of an unmarked page, convert between character sets and check
 * attribute rows.
 */
#include "companions/moji/moji_check_helper.h"

#include <iconv.h>

#include <fstream>
#include <map>
#include <sstream>

#include "common/bytes.h"
#include "companions/moji/moji.h"
#include "companions/moji/textcode.h"
#include "platform/cp932.h"
#include "platform/limits.h"
#include "platform/utf8.h"

// A failure comes back as the text itself, starting "options: " or "error: ", so a comparison in a
// test fails with the reason in view.
std::string renderPage(const std::string& page, const std::string& options, SideTexts* side) {
  MojiOptions o;
  std::string error, text;
  if (parseOptions({options, "page.htm"}, &o, &error) != 0) return "options: " + error;
  if (convertPage(page.data(), page.size(), o, &text, &error, nullptr, side) != 0) return "error: " + error;
  return text;
}

std::string toUtf8(const std::string& s) {
  std::string out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    i += cp932Decode(p + i, s.size() - i, &cp);
    if (cp == kCp932None) cp = '?';
    char b[4];
    out.append(b, size_t(utf8Encode(cp, b)));
  }
  return out;
}

namespace {

// Changes ASCII letters one for one, so an offset found in the lowered copy is valid in the page
// too.
std::string lowered(std::string s) {
  for (char& c : s) c = asciiLower(c);
  return s;
}

// Cuts the spans from `open` to `close` out of the (lower-cased) page.
void cutSpans(std::string& page, std::string& low, const std::string& open, const std::string& close) {
  // Both strings lose the same range, which keeps their offsets equal. In "a<!--b-->c" the span
  // from 1 to 9 goes and "ac" stays; without a closing text everything to the end goes.
  for (size_t at = 0; (at = low.find(open, at)) != std::string::npos;) {
    size_t end = low.find(close, at + open.size());
    end = end == std::string::npos ? low.size() : end + close.size();
    page.erase(at, end - at);
    low.erase(at, end - at);
  }
}

bool tagFollows(const std::string& low, size_t lt, const char* name) {
  size_t n = std::char_traits<char>::length(name);
  if (low.compare(lt + 1, n, name) != 0) return false;
  // A digit, a letter or a sign up to 0x7E would continue the name, so "<abbr" is no "a", while
  // "<a-b" and a name at the very end of the page are.
  char c = lt + 1 + n < low.size() ? low[lt + 1 + n] : ' ';
  return !((c >= '0' && c <= '9') || (c >= 0x41 && c <= 0x7E));
}

// Digits ending at `end`, preceded by `open`: the number, or -1.
long numberBefore(const std::string& s, size_t end, char open) {
  size_t b = end;
  while (b > 0 && end - b < kLinkNumberDigits + 1 && s[b - 1] >= '0' && s[b - 1] <= '9') --b;
  // The loop above takes one digit more than allowed, so that a number too long is refused here
  // instead of being read from its last digits.
  if (b == end || end - b > kLinkNumberDigits || b == 0 || s[b - 1] != open) return -1;
  return std::stol(s.substr(b, end - b));
}

struct Found {
  uint32_t number;
  size_t line;
};

// Marks in the output, read character by character so that trail bytes
// that look like brackets are never taken for marks.
std::vector<Found> marksInText(const std::string& t, TextCode code) {
  std::vector<Found> found;
  size_t line = 0;
  for (size_t i = 0; i < t.size();) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    // A character of several bytes is stepped over whole; only single bytes can open a mark or end
    // a line.
    if (size_t len = textStepLength(code, t.data() + i, t.size() - i); len > 1) { i += len; continue; }
    if (b == '\n') ++line;
    if (b == '#' || b == '[') {
      size_t j = i + 1;
      while (j < t.size() && t[j] >= '0' && t[j] <= '9' && j - i <= kLinkNumberDigits) ++j;
      char close = b == '#' ? '>' : ']';
      if (j > i + 1 && j < t.size() && t[j] == close) {
        found.push_back({static_cast<uint32_t>(std::stoul(t.substr(i + 1, j - i - 1))), line});
        i = j + 1;
        continue;
      }
    }
    // Only one byte on after a failed try, so that "[[3]" still gives 3 from its second bracket.
    ++i;
  }
  return found;
}

bool tableLine(const std::string& l, const LayoutCode& layout) {
  return l.find(inLayoutCode(layout, "│")) != std::string::npos || (!l.empty() && l[0] == '|');
}

// The first byte of the line that is no character of the code or a
// control, or npos.
size_t badByte(const std::string& l, TextCode code) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(l.data());
  for (size_t i = 0; i < l.size();) {
    uint32_t cp;
    size_t k = textDecodeChar(code, p + i, l.size() - i, &cp);
    // The test is on the decoded character, not the raw byte. Tabs and carriage returns count as
    // bad too.
    if (cp == kTextNoChar || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return i;
    i += k;
  }
  return std::string::npos;
}

}  // namespace

std::vector<uint32_t> marksInPage(const std::string& original) {
  std::string page = original, low = lowered(original);
  // Comments go first, so that a "<script" inside one does not start a cut of its own.
  cutSpans(page, low, "<!--", "-->");
  cutSpans(page, low, "<script", "</script");
  cutSpans(page, low, "<style", "</style");
  cutSpans(page, low, "<template", "</template");
  std::vector<uint32_t> marks;
  for (size_t lt = 0; (lt = low.find('<', lt)) != std::string::npos; ++lt) {
    bool image = tagFollows(low, lt, "img");
    if (!image && !tagFollows(low, lt, "a") && !tagFollows(low, lt, "frame") && !tagFollows(low, lt, "iframe") &&
        !tagFollows(low, lt, "area"))
      continue;
    // The mark must touch its tag. In "#12&gt;<a" the tag is at 7 and "&gt;" at 3, so the digits
    // end at 3 and give 12.
    long n = image ? (lt > 0 && page[lt - 1] == ']' ? numberBefore(page, lt - 1, '[') : -1)
                   : (lt >= 4 && low.compare(lt - 4, 4, "&gt;") == 0 ? numberBefore(page, lt - 4, '#') : -1);
    if (n >= 0) marks.push_back(static_cast<uint32_t>(n));
  }
  return marks;
}

LayoutCode layoutOf(const std::string& options) {
  MojiOptions o;
  std::string error;
  // Options that do not parse give the default layout, not an error.
  if (parseOptions({options, "page.htm"}, &o, &error) != 0) return {};
  return LayoutCode{layoutCode(o), o.ambiguousWidth == 2};
}

std::vector<std::string> renderingProblems(const std::string& page, const std::string& text, size_t width,
                                           LayoutCode layout) {
  std::vector<std::string> problems;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // getline returns an unended last line like any other, so the line end has to be checked on the
  // whole text.
  if (!text.empty() && text.back() != '\n') problems.push_back("last line has no line end");
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    size_t columns = layoutColumns(layout, l);
    if (columns > width) problems.push_back("line " + std::to_string(n + 1) + " is " + std::to_string(columns) + " columns");
    if (size_t at = badByte(l, layout.code); at != std::string::npos)
      problems.push_back("line " + std::to_string(n + 1) + ": bad byte " + std::to_string(uint8_t(l[at])));
  }
  std::map<uint32_t, int> seen;
  std::vector<Found> found = marksInText(text, layout.code);
  for (const Found& f : found) ++seen[f.number];
  // Starts below zero so that mark 0 passes. Numbers must rise strictly, which expects a page
  // whose marks are numbered in page order.
  long last = -1;
  std::map<uint32_t, bool> expected;
  for (uint32_t m : marksInPage(page)) expected[m] = true;
  // The page's own text may hold what looks like a mark ("[2]" of a
  // footnote); such a number may show more than once and in any place.
  std::map<uint32_t, int> literal;
  for (auto& [m, unused] : expected) {
    const std::string n = std::to_string(m);
    for (const std::string& token : {"[" + n + "]", "#" + n + ">", "#" + n + "&gt;"})
      for (size_t at = 0; (at = page.find(token, at)) != std::string::npos; at += token.size()) ++literal[m];
    // One occurrence is the mark itself. "[2] see [2]<img src=x>" counts two and leaves 1, so
    // number 2 may show once or twice and its order is not checked.
    --literal[m];
  }
  for (const Found& f : found) {
    // Table cells stand side by side: with marks 0 and 1 on two lines of the first cell and 2 in
    // the second, the text reads 0, 2, 1.
    if (!expected.count(f.number) || literal[f.number] > 0 || tableLine(lines[f.line], layout)) continue;
    if (static_cast<long>(f.number) <= last) problems.push_back("mark " + std::to_string(f.number) + " out of order");
    last = f.number;
  }
  for (auto& [m, unused] : expected)
    if (seen[m] < 1 || seen[m] > 1 + literal[m]) problems.push_back("mark " + std::to_string(m) + " shown " + std::to_string(seen[m]) + " times");
  return problems;
}

// A file that cannot be opened reads as empty, which callers take as "no such file". Binary mode
// keeps line ends as they are.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Links, frames and images share one count from 0: "<a href=x>y</a><img src=i>" becomes "#0&gt;<a
// href=x>y</a>[1]<img src=i>".
std::string markLinks(const std::string& page) {
  std::string low = lowered(page), out;
  out.reserve(page.size() + page.size() / 16);
  size_t copied = 0, number = 0;
  for (size_t lt = 0; (lt = low.find('<', lt)) != std::string::npos; ++lt) {
    if (low.compare(lt, 4, "<!--") == 0) {
      size_t e = low.find("-->", lt + 4);
      // An unclosed comment ends the marking; the rest of the page is still copied after the loop.
      if (e == std::string::npos) break;
      lt = e;
      continue;
    }
    bool image = tagFollows(low, lt, "img");
    bool frame = tagFollows(low, lt, "frame") || tagFollows(low, lt, "iframe");
    const char* want = image || frame ? "src" : "href";
    if (!image && !frame && !tagFollows(low, lt, "a") && !tagFollows(low, lt, "area")) continue;
    size_t gt = low.find('>', lt);
    std::string tag = low.substr(lt, gt == std::string::npos ? std::string::npos : gt - lt);
    // The blank or line feed before the name keeps "data-src=" from passing as "src=".
    if (tag.find(std::string(" ") + want + "=") == std::string::npos &&
        tag.find(std::string("\n") + want + "=") == std::string::npos)
      continue;
    out.append(page, copied, lt - copied);
    const std::string n = std::to_string(number);
    out += image ? "[" + n + "]" : "#" + n + "&gt;";
    ++number;
    copied = lt;
  }
  out.append(page, copied, std::string::npos);
  return out;
}

std::string encode(const std::string& utf8, const char* code) {
  iconv_t cd = iconv_open(code, "UTF-8");
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* op = out.data();
  size_t il = utf8.size(), ol = out.size();
  iconv(cd, &in, &il, &op, &ol);
  // The call without input writes the closing shift sequence that a stateful set such as
  // ISO-2022-JP needs; the 16 spare bytes leave room for it.
  iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

std::vector<std::string> attributeProblems(const std::string& text, const std::string& attributes,
                                           const LayoutCode& layout) {
  std::vector<std::string> lines, problems;
  for (size_t at = 0, lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(text.substr(at, lf - at));
  std::istringstream in(attributes);
  std::string row;
  while (std::getline(in, row)) {
    size_t r = 0, from = 0, to = 0;
    char kind[16] = "";
    if (sscanf(row.c_str(), "%zu %zu %zu %15s", &r, &from, &to, kind) != 4)
      problems.push_back("unreadable: " + row);
    else if (r >= lines.size() || from >= to || to > layoutColumns(layout, lines[r]))
      problems.push_back("outside its row: " + row);
  }
  return problems;
}
