// Block structure: paragraphs and headings set apart by blank lines,
// lists with markers and hanging indents, quotes and definitions indented,
// pre kept as it stands, form controls as bracketed placeholders.
#include "companions/moji/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "common/strings.h"
#include "companions/moji/memory_bound.h"
#include "companions/moji/styles.h"
#include "companions/moji/textcode.h"

namespace {

// Null counts as no match, so a parent or a search result can be passed unchecked.
bool isTag(const GumboNode* n, GumboTag tag) {
  return n && n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag;
}

// Collapsed text of a subtree (option labels, titles).
void collectText(const GumboNode* n, std::string* out) {
  // Blanks are copied as they stand; a label or title has them dealt with later, when it goes
  // through Walker::text.
  if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
    out->append(n->v.text.text);
    return;
  }
  if (n->type != GUMBO_NODE_ELEMENT) return;
  const GumboVector& kids = n->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) collectText(static_cast<const GumboNode*>(kids.data[i]), out);
}

// "img/logo.gif?v=2" gives "logo.gif" and "a/b/" gives "b". The query goes first, since it may
// hold slashes of its own. Null gives an empty string.
std::string lastSegment(const char* url) {
  std::string u = url ? url : "";
  size_t q = u.find_first_of("?#");
  if (q != std::string::npos) u.resize(q);
  while (!u.empty() && u.back() == '/') u.pop_back();
  size_t slash = u.rfind('/');
  return slash == std::string::npos ? u : u.substr(slash + 1);
}

std::string romanNumber(int n, bool upper) {
  static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static const char* const names[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
  std::string s;
  for (int i = 0; i < 13 && n > 0; ++i)
    while (n >= values[i] && s.size() < 16) {
      s += names[i];
      n -= values[i];
    }
  if (upper)
    for (char& c : s) c = asciiUpper(c);
  return s;
}

std::string alphaNumber(int n, bool upper) {
  std::string s;
  // Letters have no zero digit, hence the n - 1 in both places. For 28, 27 % 26 gives 'b' and 27 /
  // 26 leaves 1, which gives 'a' in front: "ab". 26 is "z" and 27 is "aa".
  for (; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26));
  return s;
}

std::string orderedMarker(const GumboNode* list, int number) {
  const char* type = attr(list, "type");
  std::string n;
  // Zero and negative numbers have no letter or roman form and would come out empty, so they stay
  // decimal whatever the type.
  if (number <= 0) n = std::to_string(number);
  else if (type && !std::strcmp(type, "a")) n = alphaNumber(number, false);
  else if (type && !std::strcmp(type, "A")) n = alphaNumber(number, true);
  else if (type && !std::strcmp(type, "i")) n = romanNumber(number, false);
  else if (type && !std::strcmp(type, "I")) n = romanNumber(number, true);
  else n = std::to_string(number);
  return n + ". ";
}

// The columns one piece of a JIS rule takes: two in Shift_JIS, and in
// UTF-8 what the box-drawing characters (ambiguous) take.
size_t ruleUnit(const LayoutCode& layout) { return layoutColumns(layout, inLayoutCode(layout, "─")); }

// A rule of columns columns. In Shift_JIS its pieces are double-width and
// an odd column is left over; in UTF-8 a column the pieces leave (they
// take two where ambiguous characters are wide) is a left half piece,
// always one column, so the rule is as wide as asked.
std::string rule(const RenderContext& ctx, size_t columns, bool heavy) {
  std::string r;
  if (ctx.options->ruling == 0) return std::string(columns, heavy ? '=' : '-');
  std::string unit = inLayoutCode(ctx.layout, heavy ? "━" : "─");
  size_t step = ruleUnit(ctx.layout), used = 0;
  for (; used + step <= columns; used += step) r += unit;
  if (ctx.layout.code != TextCode::kUtf8) return r;
  for (; used < columns; ++used) r += heavy ? "╸" : "╴";
  return r;
}

int attrNumber(const GumboNode* n, const char* name, int fallback) {
  const char* v = attr(n, name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long x = std::strtol(v, &end, 10);
  // Trailing text is ignored, so "20px" reads as 20; a value without digits or out of range gives
  // the fallback. The range also keeps the cast to int exact and leaves list counters ample room
  // to count up.
  if (end == v || x < -100000 || x > 100000) return fallback;
  return static_cast<int>(x);
}

}  // namespace

Walker::Walker(RenderContext* c, size_t width, bool measuring) : ctx(c) {
  flow.out = &lines;
  flow.layout = c->layout;
  flow.width = width;
  flow.measuring = measuring;
}

void Walker::putText(const std::string& coded) { flow.put(coded.data(), coded.size()); }

void Walker::mark(MarkKind kind, uint32_t number) {
  if (dry) {
    if (!dry->shown.insert(number).second) return;
    dry->order.push_back(number);
  } else if (!ctx->ledger.take(number)) {
    return;
  }
  openStyle(kAttrLink, number);
  putText(markText(kind, number));
  flow.glueNext();
}

bool Walker::elementMark(const GumboNode* n) {
  if (!ctx->marks) return false;
  long off = sourceOffset(n);
  if (off < 0) return false;
  const MarkAt* m = markAtTag(*ctx->marks, static_cast<size_t>(off), &ctx->nextMark);
  if (!m) return false;
  bool shown = ctx->ledger.has(m->number) || (dry && dry->shown.count(m->number));
  if (!shown) mark(m->kind, m->number);
  bool open = false;
  for (const OpenStyle& st : styles) open = open || (st.kind == kAttrLink && st.number == m->number);
  if (!open) openStyle(kAttrLink, m->number);
  return true;
}

// A measuring walker's lines may be placed as they are: they carry the
// runs too.
void Walker::openStyle(AttributeKind kind, uint32_t number) {
  if (!ctx->layout.styled) return;
  styles.push_back(OpenStyle{kind, number});
  flow.openStyle(styleOpener(kind, number));
}

void Walker::closeStyle(AttributeKind kind) {
  for (size_t i = styles.size(); i-- > 0;)
    if (styles[i].kind == kind) return closeStylesTo(i);
}

void Walker::closeStylesTo(size_t depth) {
  while (styles.size() > depth) {
    styles.pop_back();
    flow.closeStyle();
  }
}

void Walker::block(bool blankAround) {
  flow.endBlockLine();
  bool itemStart = lines.lines.size() == itemTop;
  if (blankAround && !itemStart) lines.blank();
}

size_t Walker::deeper(size_t by) {
  if (by > 0) flow.demand(flow.indent + by + kMinTextColumns);
  size_t cap = flow.width > kMinTextColumns ? flow.width - kMinTextColumns : 0;
  return std::max(flow.indent, std::min(flow.indent + by, cap));
}

// A whole line cannot share its row with a list marker: the marker goes
// on a row of its own first.
void Walker::addLine(std::string line) {
  if (!flow.prefix.empty()) flow.endLine();
  // Done before the add, while nextRow() still names the row this line will get.
  lines.settle(lines.nextRow());
  lines.add(std::move(line));
}

void Walker::appendLines(const Lines& sub) {
  if (!flow.prefix.empty()) flow.endLine();
  size_t base = lines.nextRow();
  lines.settle(base);
  for (const std::string& l : sub.lines) lines.add(l.empty() ? std::string() : std::string(flow.indent, ' ') + l);
  for (const Anchor& a : sub.anchors) lines.anchors.push_back(Anchor{a.name, base + a.row});
}

// Names read as the link extractor reads a fragment: references decoded.
void Walker::anchors(const GumboNode* n) {
  if (n->type != GUMBO_NODE_ELEMENT) return;
  const char* idText = attr(n, "id");
  std::string id = idText ? idText : "";
  if (!id.empty()) lines.waiting.push_back(id);
  if (n->v.element.tag != GUMBO_TAG_A) return;
  const char* nameText = attr(n, "name");
  std::string name = nameText ? nameText : "";
  if (!name.empty() && name != id) lines.waiting.push_back(std::move(name));
}

void Walker::finish() { flow.endLine(); }

namespace {

// A well-formed three-byte UTF-8 character (kana and kanji, most of a
// Japanese page) read in place: its length, else 0.
size_t readThreeBytes(const unsigned char* u, size_t n, uint32_t* cp) {
  if (n < 3 || (u[0] & 0xF0) != 0xE0 || (u[1] & 0xC0) != 0x80 || (u[2] & 0xC0) != 0x80) return 0;
  // The bytes E3 81 82 give 0x3000 | 0x40 | 0x02 = 0x3042.
  uint32_t c = uint32_t(u[0] & 0x0F) << 12 | uint32_t(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
  // Overlong forms and surrogates are refused here and left to readUtf8, as are the bytes that
  // failed the test above.
  if (c < 0x800 || (c >= 0xD800 && c < 0xE000)) return 0;
  *cp = c;
  return 3;
}

}  // namespace

void Walker::text(const char* s, size_t n) {
  bool utf8 = flow.layout.code == TextCode::kUtf8;
  std::string& buf = textBuffer;
  buf.clear();
  for (size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f') {
      putText(buf);
      buf.clear();
      ++i;
      if (!flow.pre) { flow.space(b == '\n'); continue; }
      if (b == '\n') flow.newline();
      else if (b == '\t') flow.put("        ", 8 - (flow.column() - flow.indent) % 8);
      else if (b == ' ') flow.put(" ", 1);
      continue;
    }
    if (b < 0x80) {
      // A run of printable ASCII goes as it is; control bytes of the page
      // never reach the output.
      size_t j = i;
      while (j < n && static_cast<unsigned char>(s[j]) - 0x21u < 0x5Eu) ++j;
      buf.append(s + i, j - i);
      i = j > i ? j : i + 1;
      continue;
    }
    MarkKind kind;
    uint32_t number;
    if (size_t len = readPlaceholder(s + i, n - i, &kind, &number)) {
      putText(buf);
      buf.clear();
      mark(kind, number);
      i += len;
      continue;
    }
    uint32_t cp;
    size_t three = readThreeBytes(reinterpret_cast<const unsigned char*>(s + i), n - i, &cp);
    size_t length = three ? three : readUtf8(s + i, n - i, &cp);
    const char* at = s + i;
    i += length;
    if ((cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x2028 || cp == 0x2029) {
      putText(buf);
      buf.clear();
      flow.space();
    } else if (cp == 0x200B) {
      putText(buf);
      buf.clear();
      flow.breakHere();
    } else if (cp == 0xA0) {
      buf.push_back(kHardSpace);
    } else if (!utf8) {
      appendCp932(&buf, cp);
    } else if (length == 1) {
      buf += "\xEF\xBF\xBD";  // a sequence cut short (a name cut to its length)
    } else if (!isControl(cp)) {
      buf.append(at, length);
    }
  }
  putText(buf);
}

// ---- element handlers ---------------------------------------------------

namespace {

void blockElement(Walker& w, const GumboNode* n, int depth, bool blank) {
  w.block(blank);
  w.children(n, depth);
  w.block(blank);
}

// Columns left on a line after the indent.
size_t roomLeft(const Walker& w) { return w.flow.width > w.flow.indent ? w.flow.width - w.flow.indent : 0; }

void heading(Walker& w, const GumboNode* n, int depth) {
  w.block(true);
  size_t before = w.lines.lines.size();
  w.openStyle(kAttrHeading);
  w.children(n, depth);
  w.closeStyle(kAttrHeading);
  w.flow.endLine();
  GumboTag t = n->v.element.tag;
  if ((t == GUMBO_TAG_H1 || t == GUMBO_TAG_H2) && w.lines.lines.size() > before) {
    size_t widest = 0;
    for (size_t i = before; i < w.lines.lines.size(); ++i) {
      size_t columns = layoutColumns(w.ctx->layout, w.lines.lines[i]);
      widest = std::max(widest, columns - std::min(columns, w.flow.indent));
    }
    // Shift_JIS rounds up to whole double-width pieces; a UTF-8 rule is the
    // heading's width to the column. Never past the line.
    size_t room = roomLeft(w);
    size_t unit = w.ctx->layout.code == TextCode::kShiftJis ? 2 : 1;
    size_t rounded = (widest + unit - 1) / unit * unit;
    w.flow.demand(w.flow.indent + rounded);
    size_t columns = std::min(rounded, room);
    w.addLine(std::string(w.flow.indent, ' ') + rule(*w.ctx, columns, t == GUMBO_TAG_H1));
  }
  w.block(true);
}

void list(Walker& w, const GumboNode* n, int depth) {
  // Blank lines set off the outermost list only; lists nested in it stay tight.
  bool top = w.listDepth == 0;
  w.block(top);
  size_t saved = w.flow.indent;
  // A list placed directly in another, without an item around it, has had no indent from
  // listItem() and gets two columns here.
  if (isTag(n->parent, GUMBO_TAG_UL) || isTag(n->parent, GUMBO_TAG_OL)) w.flow.indent = w.deeper(2);
  ++w.listDepth;
  // One counter per open list, so a nested list does not disturb the numbering outside it.
  // Unordered lists push one too, which keeps back() the counter of the innermost list.
  w.counters.push_back(attrNumber(n, "start", 1));
  w.children(n, depth);
  w.counters.pop_back();
  --w.listDepth;
  w.flow.indent = saved;
  w.block(top);
}

void listItem(Walker& w, const GumboNode* n, int depth) {
  w.flow.endLine();
  const GumboNode* list = n->parent;
  std::string marker;
  if (isTag(list, GUMBO_TAG_OL) && !w.counters.empty()) {
    int& c = w.counters.back();
    c = attrNumber(n, "value", c);
    marker = orderedMarker(list, c++);
  } else {
    marker = inLayoutCode(w.ctx->layout, "・");
  }
  size_t saved = w.flow.indent, savedTop = w.itemTop;
  w.flow.indent = w.deeper(layoutColumns(w.ctx->layout, marker));
  w.flow.prefix = marker;
  w.itemTop = w.lines.lines.size();
  w.children(n, depth);
  w.flow.endLine();
  w.flow.indent = saved;
  w.itemTop = savedTop;
}

// A list of definitions inside a list or a definition is part of it, as
// a table of contents nests them: no blank lines around it.
void defList(Walker& w, const GumboNode* n, int depth) {
  blockElement(w, n, depth, w.listDepth == 0 && w.defDepth == 0);
}

void defData(Walker& w, const GumboNode* n, int depth) {
  w.flow.endLine();
  size_t saved = w.flow.indent, savedTop = w.itemTop;
  w.flow.indent = w.deeper(4);
  w.itemTop = w.lines.lines.size();
  // Tells defList() that a list inside this definition is nested and needs no blank lines around
  // it.
  ++w.defDepth;
  w.children(n, depth);
  --w.defDepth;
  w.flow.endLine();
  w.flow.indent = saved;
  w.itemTop = savedTop;
}

void quote(Walker& w, const GumboNode* n, int depth) {
  w.block(true);
  size_t saved = w.flow.indent;
  w.flow.indent = w.deeper(4);
  w.children(n, depth);
  // Ended before the indent is put back, or the last line of the quote would lose its indent.
  w.flow.endLine();
  w.flow.indent = saved;
  w.block(true);
}

void pre(Walker& w, const GumboNode* n, int depth) {
  w.block(true);
  bool saved = w.flow.pre;
  w.flow.pre = true;
  w.openStyle(kAttrCode);
  w.children(n, depth);
  w.closeStyle(kAttrCode);
  w.flow.endLine();
  w.flow.pre = saved;
  w.block(true);
}

void hr(Walker& w) {
  w.flow.endLine();
  size_t room = roomLeft(w);
  // As wide as the line: a measured layout is never placed as it is.
  if (w.flow.measuring) {
    w.flow.demand(static_cast<size_t>(-1));
    return w.flow.box(2, 2);
  }
  w.addLine(std::string(w.flow.indent, ' ') + rule(*w.ctx, room, false));
}

// An image without alt text shows at most this much of its file name.
constexpr size_t kImageNameBytes = 24;

bool blank(const char* s) {
  for (; *s; ++s)
    if (!isWhite(*s)) return false;
  return true;
}

// True when the subtree shows something of its own to read: text other
// than blanks and marks, or an image's alt text.
bool showsText(const GumboNode* n) {
  if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA) {
    const char* s = n->v.text.text;
    for (size_t i = 0, len = std::strlen(s); i < len; ++i) {
      MarkKind kind;
      uint32_t number;
      if (size_t mark = readPlaceholder(s + i, len - i, &kind, &number)) i += mark - 1;
      else if (!isWhite(s[i])) return true;
    }
    return false;
  }
  if (n->type != GUMBO_NODE_ELEMENT) return false;
  if (n->v.element.tag == GUMBO_TAG_IMG) {
    const char* alt = attr(n, "alt");
    return alt && !blank(alt);
  }
  const GumboVector& kids = n->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i)
    if (showsText(static_cast<const GumboNode*>(kids.data[i]))) return true;
  return false;
}

// The link the node stands in, or null.
const GumboNode* enclosingLink(const GumboNode* n) {
  for (const GumboNode* p = n->parent; p; p = p->parent)
    if (isTag(p, GUMBO_TAG_A) && attr(p, "href")) return p;
  return nullptr;
}

// An empty alt marks an image that says nothing beside its text; a link
// with nothing else to read would show its bare marks, so there the
// image's file name stands for it.
bool nameStandsForAlt(const GumboNode* n, const char* alt) {
  if (!blank(alt)) return false;
  const GumboNode* link = enclosingLink(n);
  return link && !showsText(link);
}

// An icon's label, "[注意]", "【New】": brackets around at most this many
// columns of text without a blank. It reads as one word and is kept on
// one row, so a table's narrow column of icons keeps it whole too; longer
// alt text is a sentence, which wraps like text.
constexpr size_t kLabelColumns = 16;

bool isLabel(const LayoutCode& layout, const char* alt, size_t n) {
  static const char* const kPairs[][2] = {{"[", "]"}, {"(", ")"}, {"<", ">"}, {"{", "}"},
                                          {"［", "］"}, {"（", "）"}, {"【", "】"}, {"〔", "〕"},
                                          {"〈", "〉"}, {"《", "》"}, {"「", "」"}, {"『", "』"}};
  std::string s(alt, n);
  if (s.find_first_of(" \t\n\r\f") != std::string::npos || s.find("\xE3\x80\x80") != std::string::npos) return false;
  for (const auto& p : kPairs) {
    size_t open = std::strlen(p[0]), close = std::strlen(p[1]);
    if (n > open + close && s.compare(0, open, p[0]) == 0 && s.compare(n - close, close, p[1]) == 0)
      return utf8Columns(layout, s) <= kLabelColumns;
  }
  return false;
}

void imageLabel(Walker& w, const GumboNode* n) {
  const char* alt = attr(n, "alt");
  if (alt && isLabel(w.ctx->layout, alt, std::strlen(alt))) {
    // A break may come before the label, never inside it.
    uint32_t cp;
    size_t first = readUtf8(alt, std::strlen(alt), &cp);
    w.text(alt, first);
    w.flow.unbroken = true;
    w.text(alt + first, std::strlen(alt) - first);
    w.flow.unbroken = false;
    return;
  }
  if (alt && !nameStandsForAlt(n, alt)) return w.text(alt, std::strlen(alt));
  std::string name = lastSegment(attr(n, "src"));
  if (name.size() > kImageNameBytes) {
    // The UTF-8 rendering keeps whole characters; Shift_JIS shows the cut
    // one as the old program did.
    size_t cut = kImageNameBytes;
    if (w.ctx->layout.code == TextCode::kUtf8)
      while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  if (!name.empty()) w.text(name.data(), name.size());
}

void image(Walker& w, const GumboNode* n) {
  bool linked = w.elementMark(n);
  imageLabel(w, n);
  if (linked) w.endLink();
}

void area(Walker& w, const GumboNode* n) {
  bool linked = w.elementMark(n);
  const char* alt = attr(n, "alt");
  std::string label = alt && *alt ? alt : lastSegment(attr(n, "href"));
  w.text(label.data(), label.size());
  if (linked) w.endLink();
  w.flow.space();
}

// The mark of an anchor opens its link's run; its end closes it.
void anchor(Walker& w, const GumboNode* n, int depth) {
  bool linked = w.elementMark(n);
  w.children(n, depth);
  if (linked) w.endLink();
}

void bracketed(Walker& w, const std::string& utf8) {
  std::string s = "[" + utf8 + "]";
  w.text(s.data(), s.size());
}

struct InputLabel {
  const char* type;
  const char* fallback;  // shown when the control has no value
};

const InputLabel kButtons[] = {
    {"submit", "送信"}, {"reset", "リセット"}, {"button", "ボタン"}, {"image", "送信"},
};

// The control as the page's form model has it; a control the model does
// not know (one in noframes text) as the page gives it, without a number.
Control controlFor(const Walker& w, const GumboNode* n) {
  const Control* c = w.ctx->forms ? w.ctx->forms->find(n) : nullptr;
  return c ? *c : controlOf(n);
}

// "{N}" in front of a control, stuck to it.
void controlNumber(Walker& w, const Control& c) {
  if (c.number < 0) return;
  char number[16];
  snprintf(number, sizeof number, "{%d}", c.number);
  w.putText(number);
  w.flow.glueNext();
}

size_t characters(const std::string& utf8) {
  size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes, so a kana of three bytes is one
  // character and a password gets one star for it.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void inputControl(Walker& w, const GumboNode* n) {
  Control c = controlFor(w, n);
  if (c.type == "hidden") return;
  controlNumber(w, c);
  if (c.type == "checkbox") return bracketed(w, c.checked ? "x" : " ");
  if (c.type == "radio") return w.text(c.checked ? "(*)" : "( )", 3);
  if (c.type == "file") return bracketed(w, c.value.empty() ? "ファイル..." : c.value);
  for (const InputLabel& b : kButtons) {
    if (c.type != b.type) continue;
    const char* alt = c.type == "image" ? attr(n, "alt") : nullptr;
    return bracketed(w, alt && *alt ? alt : !c.value.empty() ? c.value : b.fallback);
  }
  std::string shown = c.value;
  if (c.type == "password") shown.assign(characters(shown), '*');
  int size = attrNumber(n, "size", 20);
  size_t field = static_cast<size_t>(size < 1 ? 1 : size > 40 ? 40 : size);
  for (size_t cols = utf8Columns(w.ctx->layout, shown); cols < field; ++cols) shown.push_back('_');
  bracketed(w, shown);
}

void input(Walker& w, const GumboNode* n) {
  w.openStyle(kAttrField);
  inputControl(w, n);
  w.closeStyle(kAttrField);
}

// The options a select shows in its control: the chosen one (the first
// when none is), or every chosen one of a multiple select (none may be).
std::vector<const GumboNode*> shownOptions(const Control& c, const std::vector<const GumboNode*>& options) {
  std::vector<const GumboNode*> shown;
  for (size_t i = 0; i < options.size() && i < c.options.size(); ++i) {
    if (!c.options[i].selected) continue;
    shown.push_back(options[i]);
    if (!c.multiple) break;
  }
  if (shown.empty() && !c.multiple && !options.empty()) shown.push_back(options[0]);
  return shown;
}

// A label with its blanks at either end taken off.
std::string trimmedLabel(const GumboNode* option) {
  std::string label;
  collectText(option, &label);
  size_t start = 0, end = label.size();
  while (start < end && isWhite(label[start])) ++start;
  while (end > start && isWhite(label[end - 1])) --end;
  return label.substr(start, end - start);
}

// A select shows its chosen option, a multiple select each chosen one
// ("[two, three ▼]"); marks inside the others still show.
void select(Walker& w, const GumboNode* n, int depth) {
  Control c = controlFor(w, n);
  std::vector<const GumboNode*> options = selectOptions(n);
  std::vector<const GumboNode*> shown = shownOptions(c, options);
  w.openStyle(kAttrField);
  controlNumber(w, c);
  std::string label;
  if (!c.multiple && !shown.empty()) collectText(shown[0], &label);
  for (size_t i = 0; c.multiple && i < shown.size(); ++i) label += (i ? ", " : "") + trimmedLabel(shown[i]);
  bracketed(w, label + " ▼");
  w.closeStyle(kAttrField);
  std::string rest;
  for (const GumboNode* o : options)
    if (std::find(shown.begin(), shown.end(), o) == shown.end()) collectText(o, &rest);
  for (size_t i = 0; i < rest.size(); ++i) {
    MarkKind kind;
    uint32_t number;
    if (size_t len = readPlaceholder(rest.data() + i, rest.size() - i, &kind, &number)) {
      w.mark(kind, number);
      w.endLink();
      i += len - 1;
    }
  }
}

// A textarea is a box of rows: one a line of its value, at least as many
// as it asks for, each padded to its columns and set under the first.
// Without rows and cols a box is 2 by 20, HTML's default; a box asks for
// at most 10 by 40, so a page cannot spend the screen on one field.
constexpr int kTextareaRows = 2, kTextareaMaxRows = 10;
constexpr int kTextareaCols = 20, kTextareaMaxCols = 40;
// U+00A0 in UTF-8, which Walker::text keeps as a hard space, so the blanks of a box are neither
// folded nor broken at.
const char kNoBreakSpace[] = "\xC2\xA0";

std::vector<std::string> valueLines(const std::string& value) {
  // Starts with one row, so an empty value still has a rows[0] for textarea(). "a\r\nb" gives two
  // rows, and a line end at the close of the value adds an empty one.
  std::vector<std::string> rows(1);
  for (char ch : value) {
    if (ch == '\n') rows.emplace_back();
    else if (ch != '\r') rows.back().push_back(ch);
  }
  return rows;
}

// A row's text with its blanks kept: the box keeps its shape.
std::string boxRow(const LayoutCode& layout, const std::string& utf8, size_t columns) {
  std::string row = "[";
  for (char ch : utf8) {
    if (ch == ' ' || ch == '\t') row += kNoBreakSpace;
    else row.push_back(ch);
  }
  for (size_t used = utf8Columns(layout, utf8); used < columns; ++used) row += kNoBreakSpace;
  return row + "]";
}

void textarea(Walker& w, const GumboNode* n) {
  Control c = controlFor(w, n);
  std::vector<std::string> rows = valueLines(c.value);
  size_t asked = static_cast<size_t>(std::clamp(attrNumber(n, "rows", kTextareaRows), 1, kTextareaMaxRows));
  if (rows.size() < asked) rows.resize(asked);
  size_t columns = static_cast<size_t>(std::clamp(attrNumber(n, "cols", kTextareaCols), 1, kTextareaMaxCols));
  const LayoutCode& layout = w.ctx->layout;
  std::string first = boxRow(layout, rows[0], columns);
  // The box starts a line of its own when its first row would not fit
  // after the text before it.
  size_t need = utf8Columns(layout, first) + (c.number < 0 ? 0 : std::to_string(c.number).size() + 2);
  if (w.flow.column() > w.flow.indent) w.flow.demand(w.flow.column() + 1 + need);
  if (w.flow.column() > w.flow.indent && w.flow.column() + 1 + need > w.flow.width) w.flow.endLine();
  w.openStyle(kAttrField);
  controlNumber(w, c);
  w.text("[", 1);
  size_t start = w.flow.column() - 1, row = w.lines.lines.size();
  w.text(first.data() + 1, first.size() - 1);
  // A first row wider than the line was split: the others go at the indent.
  if (w.lines.lines.size() != row) start = w.flow.indent;
  for (size_t i = 1; i < rows.size(); ++i) {
    w.closeStyle(kAttrField);
    w.flow.newline();
    std::string row = boxRow(layout, rows[i], columns);
    if (start > w.flow.indent) w.flow.demand(start + utf8Columns(layout, row));
    if (start > w.flow.indent && start + utf8Columns(layout, row) <= w.flow.width) {
      std::string lead;
      for (size_t k = w.flow.indent; k < start; ++k) lead += kNoBreakSpace;
      w.text(lead.data(), lead.size());
    }
    w.openStyle(kAttrField);
    w.text(row.data(), row.size());
  }
  w.closeStyle(kAttrField);
}

void button(Walker& w, const GumboNode* n, int depth) {
  w.openStyle(kAttrField);
  controlNumber(w, controlFor(w, n));
  w.text("[", 1);
  w.children(n, depth);
  w.text("]", 1);
  w.closeStyle(kAttrField);
}

// Inline elements that show as an attribute of their text.
struct InlineStyle {
  GumboTag tag;
  AttributeKind kind;
};
constexpr InlineStyle kInlineStyles[] = {
    {GUMBO_TAG_B, kAttrStrong},   {GUMBO_TAG_STRONG, kAttrStrong}, {GUMBO_TAG_I, kAttrEm},
    {GUMBO_TAG_EM, kAttrEm},      {GUMBO_TAG_CODE, kAttrCode},     {GUMBO_TAG_KBD, kAttrCode},
    {GUMBO_TAG_SAMP, kAttrCode},  {GUMBO_TAG_TT, kAttrCode},       {GUMBO_TAG_DEL, kAttrDeleted},
    {GUMBO_TAG_S, kAttrDeleted},  {GUMBO_TAG_STRIKE, kAttrDeleted},
};

void inlineElement(Walker& w, const GumboNode* n, int depth) {
  for (const InlineStyle& st : kInlineStyles) {
    if (n->v.element.tag != st.tag) continue;
    w.openStyle(st.kind);
    w.children(n, depth);
    return w.closeStyle(st.kind);
  }
  w.children(n, depth);
}

void rubyText(Walker& w, const GumboNode* n, int depth) {
  bool hasRp = false;
  const GumboVector& kids = n->parent->v.element.children;
  // An rp element is walked as inline text and brings its own parentheses; adding ours as well
  // would double them.
  for (unsigned i = 0; i < kids.length; ++i) hasRp = hasRp || isTag(static_cast<const GumboNode*>(kids.data[i]), GUMBO_TAG_RP);
  if (!hasRp) w.text("(", 1);
  w.children(n, depth);
  if (!hasRp) w.text(")", 1);
}

// noframes and iframe hold markup as text; it is parsed on its own and
// shown, so the marks in it stay visible.
void heldMarkup(Walker& w, const GumboNode* n, int depth) {
  std::string inner;
  collectText(n, &inner);
  GumboOptions o = kGumboDefaultOptions;
  o.max_errors = 0;
  GumboOutput* out = gumbo_parse_with_options(&o, inner.data(), inner.size());
  if (!out) return;
  const char* savedSource = w.ctx->source;
  const std::vector<MarkAt>* savedMarks = w.ctx->marks;
  w.ctx->marks = nullptr;  // offsets there are of this text, not the page
  // Its tables and the nodes it moved out of them live as long as this
  // parse: none is kept past it, where a later parse's node may take the
  // same address.
  std::unordered_map<const GumboNode*, std::shared_ptr<TableLayout>> savedTables;
  std::unordered_set<const GumboNode*> savedSkip;
  savedTables.swap(w.ctx->tables);
  savedSkip.swap(w.skip);
  w.children(out->root, depth);
  w.skip.swap(savedSkip);
  w.ctx->tables.swap(savedTables);
  w.ctx->marks = savedMarks;
  w.ctx->source = savedSource;
  gumbo_destroy_output(&o, out);
}

void noframes(Walker& w, const GumboNode* n, int depth) {
  w.block(true);
  heldMarkup(w, n, depth);
  w.block(true);
}

// What a frame's line says: its title, else its name, and the file name
// of its page.
std::string frameLabel(const GumboNode* frame) {
  const char* name = attr(frame, "name");
  const char* title = attr(frame, "title");
  std::string src = lastSegment(attr(frame, "src"));
  std::string label = title && *title ? title : name && *name ? name : "";
  return label.empty() ? "フレーム " + src : "フレーム " + label + " (" + src + ")";
}

// An iframe with a page is a link to it on a line of its own, as a frame
// is; what it holds for browsers that show no frames follows under it.
void iframe(Walker& w, const GumboNode* n, int depth) {
  w.block(false);
  if (attr(n, "src")) {
    bool linked = w.elementMark(n);
    std::string line = frameLabel(n);
    w.text(line.data(), line.size());
    if (linked) w.endLink();
    w.flow.endLine();
  }
  heldMarkup(w, n, depth);
  w.block(false);
}

void elementBody(Walker& w, const GumboNode* n, int depth, Kind kind) {
  switch (kind) {
    case Kind::Inline: return inlineElement(w, n, depth);
    case Kind::Skip: return;
    case Kind::Para: return blockElement(w, n, depth, true);
    case Kind::Break: return blockElement(w, n, depth, false);
    case Kind::Heading: return heading(w, n, depth);
    case Kind::List: return list(w, n, depth);
    case Kind::ListItem: return listItem(w, n, depth);
    case Kind::DefList: return defList(w, n, depth);
    case Kind::DefTerm: return blockElement(w, n, depth, false);
    case Kind::DefData: return defData(w, n, depth);
    case Kind::Quote: return quote(w, n, depth);
    case Kind::Pre: return pre(w, n, depth);
    case Kind::Hr: return hr(w);
    case Kind::Br: return w.flow.newline();
    case Kind::Wbr: return w.flow.breakHere();
    case Kind::Img: return image(w, n);
    case Kind::Anchor: return anchor(w, n, depth);
    case Kind::Area: return area(w, n);
    case Kind::Input: return input(w, n);
    case Kind::Select: return select(w, n, depth);
    case Kind::Textarea: return textarea(w, n);
    case Kind::Button: return button(w, n, depth);
    case Kind::Table: return renderTable(w, n, depth);
    case Kind::Rt: return rubyText(w, n, depth);
    case Kind::Q: w.text("\"", 1); w.children(n, depth); return w.text("\"", 1);
    case Kind::Noframes: return noframes(w, n, depth);
    case Kind::Iframe: return iframe(w, n, depth);
  }
}

// A run opened inside an element and left open (a link whose mark stood
// without its element) ends with the element.
void element(Walker& w, const GumboNode* n, int depth) {
  Kind kind = kindOf(n);
  if (kind != Kind::Skip) w.anchors(n);
  size_t open = w.styles.size();
  elementBody(w, n, depth, kind);
  w.closeStylesTo(open);
}

}  // namespace

void Walker::node(const GumboNode* n, int depth) {
  // Past its share of the memory bound the walk shows what it has.
  if (depth > kMaxWalkDepth || walkMemoryShort()) return;
  switch (n->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      return text(n->v.text.text, std::strlen(n->v.text.text));
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return element(*this, n, depth);
    default:
      return;
  }
}

void Walker::children(const GumboNode* n, int depth) {
  if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_DOCUMENT) return;
  const GumboVector& kids = n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
  // Content the parser moved out of a table (foster parenting) stands just
  // before it with later source offsets; the table shows it where it was.
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    if (!isTag(k, GUMBO_TAG_TABLE)) continue;
    long t = sourceOffset(k);
    for (unsigned j = i; j-- > 0;) {
      const GumboNode* f = static_cast<const GumboNode*>(kids.data[j]);
      // A text at offset 500 that stands before a table at 480 was moved and is skipped here. The
      // search runs backwards from the table and stops at the first sibling that comes earlier in
      // the source, since what stands before that one was not moved by this table. A table without
      // an offset gives nothing to compare with.
      if (t < 0 || sourceOffset(f) <= t) break;
      skip.insert(f);
    }
  }
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    if (!skip.empty() && skip.count(k)) continue;
    node(k, depth + 1);
  }
}

// ---- the page ----------------------------------------------------------

namespace {

const GumboNode* childTag(const GumboNode* n, GumboTag tag) {
  // Null passes through, so that lookups can be nested: a page without a head simply has no title.
  if (!n || n->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& kids = n->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    if (isTag(k, tag)) return k;
  }
  return nullptr;
}

// The title line: marks in the title show as marks, the rest as text,
// cut to the line without splitting a character.
std::string titleLine(RenderContext* ctx, const GumboNode* html) {
  const GumboNode* title = childTag(childTag(html, GUMBO_TAG_HEAD), GUMBO_TAG_TITLE);
  if (!title) return "";
  std::string raw;
  collectText(title, &raw);
  Walker w(ctx, 1 << 20, false);
  w.text(raw.data(), raw.size());
  w.finish();
  if (w.lines.lines.empty()) return "";
  std::string t = "TITLE : " + w.lines.lines[0];
  t.resize(layoutCut(ctx->layout, t, ctx->options->width));
  trimBlanksKeepingStyles(&t, 0);
  return t;
}

void frameLine(Walker& w, const GumboNode* frame) {
  w.flow.endLine();
  w.anchors(frame);
  bool linked = w.elementMark(frame);
  std::string line = frameLabel(frame);
  w.text(line.data(), line.size());
  if (linked) w.endLink();
  w.flow.endLine();
}

void frameset(Walker& w, const GumboNode* fs, int depth) {
  if (depth > kMaxWalkDepth) return;
  const GumboVector& kids = fs->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    // Frames and framesets are of kind Skip, so Walker::node would drop them; they are handled
    // here. Other children of a frameset are ignored.
    if (isTag(k, GUMBO_TAG_FRAMESET)) frameset(w, k, depth + 1);
    else if (isTag(k, GUMBO_TAG_FRAME)) frameLine(w, k);
    else if (isTag(k, GUMBO_TAG_NOFRAMES)) w.node(k, depth + 1);
  }
}

}  // namespace

namespace {

// Rows after the leading blank lines went and the head lines came: an
// anchor in the blanks goes to the first line of text, one past the end
// to the last line.
void moveAnchors(std::vector<Anchor>* anchors, size_t first, size_t head, size_t count) {
  for (Anchor& a : *anchors) {
    // With three leading blanks and two head lines, row 5 becomes 5 - 3 + 2 = 4, and row 1, a
    // blank, becomes 2. On an empty page the row is 0.
    size_t row = a.row < first ? head : a.row - first + head;
    a.row = count == 0 ? 0 : std::min(row, count - 1);
  }
}

// The refresh's line under the title: what it leads to, with its mark.
std::vector<std::string> refreshLines(RenderContext* ctx) {
  if (!ctx->forms || !ctx->forms->refresh.meta) return {};
  Walker w(ctx, ctx->options->width, false);
  std::string label = "[再読込 →] ";
  w.text(label.data(), label.size());
  bool linked = w.elementMark(ctx->forms->refresh.meta);
  w.text(ctx->refreshTarget.data(), ctx->refreshTarget.size());
  if (linked) w.endLink();
  w.finish();
  return std::move(w.lines.lines);
}

}  // namespace

int renderPage(RenderContext* ctx, const GumboOutput* out, std::vector<std::string>* lines,
               std::vector<Anchor>* anchors) {
  const GumboNode* html = out->root;
  std::vector<std::string> headLines;
  // The title and the refresh line are made before the body is walked, so they have first claim on
  // their marks.
  if (std::string title = titleLine(ctx, html); !title.empty()) headLines = {std::move(title), ""};
  for (std::string& l : refreshLines(ctx)) headLines.push_back(std::move(l));
  if (ctx->forms && ctx->forms->refresh.meta) headLines.emplace_back();
  Walker w(ctx, ctx->options->width, false);
  const GumboVector& kids = html->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    if (isTag(k, GUMBO_TAG_HEAD)) continue;
    // A page of frames has its frameset directly under html, in place of a body.
    if (isTag(k, GUMBO_TAG_FRAMESET)) frameset(w, k, 1);
    else w.node(k, 1);
  }
  w.finish();
  // Names still waiting when the page ends get the row after the last line; moveAnchors() brings
  // them back to the last one.
  w.lines.settle(w.lines.lines.size());
  // The page's lines are taken over, not copied: on a big page the line
  // list alone is tens of megabytes.
  *lines = std::move(w.lines.lines);
  size_t first = 0;
  while (first < lines->size() && (*lines)[first].empty()) ++first;
  size_t head = headLines.size();
  // The leading blanks make room for the head lines, so only the difference is moved. With five
  // blanks and two head lines three lines go; with no blanks two are inserted. Either way the
  // first head rows are then free to be overwritten.
  if (first > head) lines->erase(lines->begin(), lines->begin() + static_cast<long>(first - head));
  else if (first < head) lines->insert(lines->begin(), head - first, std::string());
  for (size_t i = 0; i < head; ++i) (*lines)[i] = std::move(headLines[i]);
  while (!lines->empty() && lines->back().empty()) lines->pop_back();
  if (anchors) {
    *anchors = std::move(w.lines.anchors);
    // Comes after the trailing blank lines are gone, because the rows are held to the final number
    // of lines.
    moveAnchors(anchors, first, head, lines->size());
  }
  return 0;
}
