// Tables as grids: column widths from the cells' narrowest and natural
// widths, colspan and rowspan, nested tables, and a table wider than the
// page made to fit by wrapping its cells. Words stay whole: a column is
// never narrower than its longest word, and a table whose longest words
// do not fit side by side is shown row by row, each cell whole under the
// one before it (a word is cut only where it alone is wider than the line). Rules are JIS box drawing (two
// columns each) or ASCII. Content the parser moved out of the table is put
// back as a cell where it stood in the page, so marks keep their order.
//
// Each cell is laid out once to be measured, as wide as its lines run (its
// natural layout), and that layout is kept: a cell whose column gives it
// the width its layout needs is placed as it is, and only a cell that must
// wrap narrower is laid out again.
#include <algorithm>
#include <cstring>

#include "companions/moji/render.h"
#include "companions/moji/styles.h"
#include "companions/moji/textcode.h"

namespace {

constexpr int kMaxColumns = 256;   // wider tables are shown cell by cell
constexpr int kMaxSpan = 1000;     // HTML clamps colspan there; a rowspan past it is a page's error
constexpr size_t kUnbounded = 1 << 20;

enum class Align : unsigned char { Left, Center, Right };

// A cell's lines as they stand in the table, before padding.
struct CellText {
  std::vector<std::string> lines;
  std::vector<Anchor> anchors;  // rows index lines
};

struct Cell {
  std::vector<const GumboNode*> content;
  const GumboNode* element = nullptr;  // td or th; null for moved content
  std::vector<const GumboNode*> opens;  // the row (and its group) a first cell opens
  int row = 0, col = 0, rowspan = 1, colspan = 1;
  size_t minW = 0, maxW = 0;
  Align align = Align::Left;
  bool wholeRow = false;  // moved content between rows spans them all
  // The natural layout, placed as it is at any width of at least `need`
  // once its marks are taken (they are not, while it is only measured).
  CellText natural;
  size_t need = 0;
  std::vector<uint32_t> marks;
};

struct RowSpec {
  long start = -1, end = -1;  // source offsets of the row's tags
  std::vector<Cell> cells;
};

struct Grid {
  std::vector<Cell> cells;
  std::vector<std::vector<int>> slot;  // cell index, or a negative id for an empty slot
  int rows = 0, cols = 0;
  std::vector<const GumboNode*> captions;
};

}  // namespace

// ---- widths ---------------------------------------------------------------

namespace {

struct Style {
  bool ruled = true;
  bool box = true;    // JIS box drawing, else ASCII
  size_t bw = 2;      // columns a vertical rule takes
  size_t boxColumns = 2;  // columns a box-drawing character takes (two in Shift_JIS)
};

}  // namespace

// A table as built once: its grid and style, and once measured its cells'
// natural layouts and its columns' narrowest and natural widths.
struct TableLayout {
  Grid g;
  bool grid = false;  // false: shown cell by cell
  Style s;
  bool measured = false;
  std::vector<size_t> mins, maxs;
  std::pair<size_t, size_t> widths{1, 1};  // the table's narrowest and natural
};

namespace {

bool isTag(const GumboNode* n, GumboTag t) { return n && n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == t; }

const GumboNode* kid(const GumboNode* n, unsigned i) {
  return static_cast<const GumboNode*>(n->v.element.children.data[i]);
}

int spanAttr(const GumboNode* n, const char* name) {
  const char* v = attr(n, name);
  if (!v) return 1;
  long x = std::strtol(v, nullptr, 10);
  return x < 0 ? 1 : x > kMaxSpan ? kMaxSpan : static_cast<int>(x);
}

// The alignment an align attribute asks for, as browsers read it: left,
// right, center or middle, and justify, whose lines (one line of text
// here, never spread) start at the left. False for none or another word.
bool alignAttr(const GumboNode* n, Align* align) {
  const char* a = attr(n, "align");
  if (!a) return false;
  if (!strcasecmp(a, "left") || !strcasecmp(a, "justify")) *align = Align::Left;
  else if (!strcasecmp(a, "center") || !strcasecmp(a, "middle")) *align = Align::Center;
  else if (!strcasecmp(a, "right")) *align = Align::Right;
  else return false;
  return true;
}

// A cell's own alignment, else its row's, else its row group's; only a
// header cell that none of them aligns is centred.
Align alignOf(const GumboNode* cell) {
  const GumboNode* row = cell->parent;
  const GumboNode* group = row ? row->parent : nullptr;
  Align a;
  if (alignAttr(cell, &a)) return a;
  if (isTag(row, GUMBO_TAG_TR) && alignAttr(row, &a)) return a;
  if ((isTag(group, GUMBO_TAG_THEAD) || isTag(group, GUMBO_TAG_TBODY) || isTag(group, GUMBO_TAG_TFOOT)) &&
      alignAttr(group, &a))
    return a;
  return isTag(cell, GUMBO_TAG_TH) ? Align::Center : Align::Left;
}

Cell cellOf(const GumboNode* td) {
  Cell c;
  c.element = td;
  c.rowspan = spanAttr(td, "rowspan");
  c.colspan = std::max(1, spanAttr(td, "colspan"));
  c.align = alignOf(td);
  for (unsigned i = 0; i < td->v.element.children.length; ++i) c.content.push_back(kid(td, i));
  return c;
}

void addRow(std::vector<RowSpec>* rows, const GumboNode* tr, const GumboNode* group) {
  RowSpec r;
  r.start = sourceOffset(tr);
  r.end = tr->v.element.original_end_tag.data ? static_cast<long>(tr->v.element.end_pos.offset) : -1;
  for (unsigned i = 0; i < tr->v.element.children.length; ++i) {
    const GumboNode* k = kid(tr, i);
    if (isTag(k, GUMBO_TAG_TD) || isTag(k, GUMBO_TAG_TH)) r.cells.push_back(cellOf(k));
  }
  // Their anchors land where the row's first cell starts.
  if (!r.cells.empty()) {
    if (group) r.cells[0].opens.push_back(group);
    r.cells[0].opens.push_back(tr);
  }
  if (r.start < 0 && !r.cells.empty()) r.start = sourceOffset(r.cells[0].element);
  rows->push_back(std::move(r));
}

void collectRows(const GumboNode* table, std::vector<RowSpec>* rows, Grid* g) {
  for (unsigned i = 0; i < table->v.element.children.length; ++i) {
    const GumboNode* k = kid(table, i);
    if (isTag(k, GUMBO_TAG_CAPTION)) g->captions.push_back(k);
    if (isTag(k, GUMBO_TAG_TR)) addRow(rows, k, nullptr);
    if (isTag(k, GUMBO_TAG_THEAD) || isTag(k, GUMBO_TAG_TBODY) || isTag(k, GUMBO_TAG_TFOOT)) {
      const GumboNode* group = k;
      for (unsigned j = 0; j < k->v.element.children.length; ++j)
        if (isTag(kid(k, j), GUMBO_TAG_TR)) {
          addRow(rows, kid(k, j), group);
          group = nullptr;
        }
    }
  }
}

// The nodes the parser moved in front of the table, in page order.
std::vector<const GumboNode*> movedContent(const GumboNode* table) {
  std::vector<const GumboNode*> moved;
  const GumboNode* parent = table->parent;
  long t = sourceOffset(table);
  if (!parent || parent->type != GUMBO_NODE_ELEMENT || t < 0) return moved;
  for (unsigned j = table->index_within_parent; j-- > 0;) {
    const GumboNode* f = kid(parent, j);
    if (sourceOffset(f) <= t) break;
    moved.insert(moved.begin(), f);
  }
  return moved;
}

// Puts moved content back where its offset says it stood: a cell of its
// own among the cells of that row, or a row of its own between rows.
struct Target {
  int row, cell;
  bool newRow;
  bool operator==(const Target& o) const { return row == o.row && cell == o.cell && newRow == o.newRow; }
};

Target targetOf(const std::vector<RowSpec>& rows, long o) {
  int r = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].start >= 0 && rows[i].start <= o) r = static_cast<int>(i);
  if (r < 0 || (rows[r].end >= 0 && o >= rows[r].end)) return Target{r, 0, true};
  int c = 0;
  const std::vector<Cell>& cells = rows[r].cells;
  while (c < static_cast<int>(cells.size()) && sourceOffset(cells[c].element) <= o) ++c;
  return Target{r, c, false};
}

void placeMoved(std::vector<RowSpec>* rows, const std::vector<const GumboNode*>& moved) {
  std::vector<std::pair<Target, std::vector<const GumboNode*>>> groups;
  for (const GumboNode* f : moved) {
    Target t = targetOf(*rows, sourceOffset(f));
    if (groups.empty() || !(groups.back().first == t)) groups.push_back({t, {}});
    groups.back().second.push_back(f);
  }
  // Inserted from the last place in the table to the first, so no insert
  // moves a place still to come. Rows need not follow the page's order
  // (a row of moved content, a row without an offset), so the places are
  // sorted; at one place the page's order stays.
  auto before = [](const auto& a, const auto& b) {
    const Target &x = a.first, &y = b.first;
    if (x.row != y.row) return x.row < y.row;
    if (x.newRow != y.newRow) return y.newRow;  // a new row after a row's cells
    return x.cell < y.cell;
  };
  std::stable_sort(groups.begin(), groups.end(), before);
  for (size_t i = groups.size(); i-- > 0;) {
    const Target& t = groups[i].first;
    Cell cell;
    cell.content = groups[i].second;
    if (t.newRow) {
      cell.wholeRow = true;
      RowSpec row;
      row.cells.push_back(std::move(cell));
      rows->insert(rows->begin() + (t.row + 1), std::move(row));
    } else {
      std::vector<Cell>& cells = (*rows)[t.row].cells;
      cells.insert(cells.begin() + t.cell, std::move(cell));
    }
  }
}

// A column no cell starts in holds only the spans over it (colspan=500
// in a table of two columns): it goes, and the spans with it.
void dropSpannedColumns(Grid* g) {
  std::vector<int> before(g->cols + 1, 0);  // kept columns left of each
  std::vector<bool> starts(g->cols, false);
  for (const Cell& c : g->cells) starts[c.col] = true;
  for (int c = 0; c < g->cols; ++c) before[c + 1] = before[c] + (starts[c] ? 1 : 0);
  if (before[g->cols] == g->cols) return;
  for (Cell& c : g->cells) {
    c.colspan = before[c.col + c.colspan] - before[c.col];
    c.col = before[c.col];
  }
  for (auto& row : g->slot) {
    int kept = 0;
    for (int c = 0; c < g->cols; ++c)
      if (starts[c]) row[kept++] = row[c];
    row.resize(kept);
  }
  g->cols = before[g->cols];
}

// Gives every cell its slots, as the table model does. A span is cut to
// the columns left; a cell past the last column makes the table one to
// show cell by cell, but every cell is still taken.
bool placeCells(std::vector<RowSpec>& rows, Grid* g) {
  bool fits = true;
  int widest = 1;
  for (const RowSpec& r : rows) {
    int n = 0;
    for (const Cell& c : r.cells) n += c.wholeRow ? 0 : c.colspan;
    widest = std::max(widest, n);
  }
  for (RowSpec& r : rows)
    for (Cell& c : r.cells)
      if (c.wholeRow) c.colspan = std::min(widest, kMaxColumns);
  g->rows = static_cast<int>(rows.size());
  g->slot.assign(g->rows, {});
  for (int r = 0; r < g->rows; ++r) {
    int c = 0, after = static_cast<int>(rows[r].cells.size());
    for (Cell& cell : rows[r].cells) {
      --after;  // cells still to come in this row
      while (c < static_cast<int>(g->slot[r].size()) && g->slot[r][c] != -1) ++c;
      cell.row = r;
      cell.col = c;
      if (cell.rowspan == 0 || r + cell.rowspan > g->rows) cell.rowspan = g->rows - r;
      if (c >= kMaxColumns) {
        fits = false;
        g->cells.push_back(std::move(cell));
        continue;
      }
      // A span leaves room for the row's later cells where it can.
      cell.colspan = std::min(cell.colspan, std::max(1, kMaxColumns - c - after));
      int index = static_cast<int>(g->cells.size());
      for (int y = r; y < r + cell.rowspan; ++y) {
        if (static_cast<int>(g->slot[y].size()) < c + cell.colspan) g->slot[y].resize(c + cell.colspan, -1);
        for (int x = c; x < c + cell.colspan; ++x) g->slot[y][x] = index;
      }
      g->cells.push_back(std::move(cell));
      c += g->cells.back().colspan;
    }
  }
  for (auto& row : g->slot) g->cols = std::max(g->cols, static_cast<int>(row.size()));
  for (auto& row : g->slot) row.resize(g->cols, -1);
  if (fits) dropSpannedColumns(g);
  int empty = -2;
  for (auto& row : g->slot) {
    row.resize(g->cols, -1);
    for (int& s : row)
      if (s == -1) s = empty--;
  }
  return fits && g->cols > 0;
}

bool buildGrid(const GumboNode* table, Grid* g) {
  std::vector<RowSpec> rows;
  collectRows(table, &rows, g);
  placeMoved(&rows, movedContent(table));
  return placeCells(rows, g);
}

// Only a table with a border has rules: one without is a layout of
// columns. A border its number does not read from (border alone, "", "yes")
// is a border of one.
bool bordered(const char* border) {
  if (!border) return false;
  while (*border == ' ' || *border == '\t' || *border == '\n' || *border == '\f' || *border == '\r') ++border;
  if (*border < '0' || *border > '9') return true;
  while (*border == '0') ++border;
  return *border >= '1' && *border <= '9';
}

Style styleOf(const RenderContext* ctx, const GumboNode* table) {
  Style s;
  s.ruled = bordered(attr(table, "border"));
  s.box = ctx->options->ruling == 3;
  s.boxColumns = layoutColumns(ctx->layout, inLayoutCode(ctx->layout, "│"));
  s.bw = s.ruled ? (s.box ? s.boxColumns : 1) : 1;
  return s;
}

size_t frame(const Style& s, int cols) { return s.ruled ? (cols + 1) * s.bw : (cols - 1) * s.bw; }

void spread(std::vector<size_t>& w, int from, int n, size_t need, size_t have) {
  if (need <= have) return;
  size_t extra = need - have;
  for (int i = 0; i < n; ++i) w[from + i] += extra / n + (static_cast<size_t>(i) < extra % n ? 1 : 0);
}

void columnBounds(const Grid& g, const Style& s, std::vector<size_t>* mins, std::vector<size_t>* maxs) {
  mins->assign(g.cols, 0);
  maxs->assign(g.cols, 0);
  for (const Cell& c : g.cells)
    if (c.colspan == 1) {
      (*mins)[c.col] = std::max((*mins)[c.col], c.minW);
      (*maxs)[c.col] = std::max((*maxs)[c.col], c.maxW);
    }
  for (const Cell& c : g.cells) {
    if (c.colspan == 1) continue;
    size_t haveMin = (c.colspan - 1) * s.bw, haveMax = haveMin;
    for (int i = 0; i < c.colspan; ++i) {
      haveMin += (*mins)[c.col + i];
      haveMax += (*maxs)[c.col + i];
    }
    spread(*mins, c.col, c.colspan, c.minW, haveMin);
    spread(*maxs, c.col, c.colspan, c.maxW, haveMax);
  }
  for (int i = 0; i < g.cols; ++i) (*maxs)[i] = std::max((*maxs)[i], (*mins)[i]);
}

size_t sum(const std::vector<size_t>& v) {
  size_t t = 0;
  for (size_t x : v) t += x;
  return t;
}

// Column widths that fit `room`, each at least its longest word (in whole
// rule units: a Shift_JIS box rule is drawn two columns at a time), so no
// word is cut; false when those do not fit, and the table goes row by row.
bool columnWidths(const std::vector<size_t>& mins, const std::vector<size_t>& maxs, size_t room,
                  const Style& s, std::vector<size_t>* w) {
  size_t unit = s.ruled && s.box ? s.boxColumns : 1;
  size_t n = mins.size(), sMin = sum(mins), sMax = sum(maxs);
  std::vector<size_t> floor(n);
  for (size_t i = 0; i < n; ++i) floor[i] = std::max(unit, unit == 2 ? (mins[i] + 1) & ~size_t{1} : mins[i]);
  if (sum(floor) > room) return false;
  w->assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (sMax <= room) (*w)[i] = maxs[i];
    else (*w)[i] = mins[i] + (maxs[i] - mins[i]) * (room - sMin) / (sMax - sMin);
    (*w)[i] = std::max((*w)[i], unit);
    if (unit == 2 && ((*w)[i] & 1)) (*w)[i] += 1;
  }
  // Rounding may overshoot; take it back from the widest columns that
  // have more than their longest word.
  while (sum(*w) > room) {
    size_t widest = n;
    for (size_t i = 0; i < n; ++i)
      if ((*w)[i] >= floor[i] + unit && (widest == n || (*w)[i] > (*w)[widest])) widest = i;
    if (widest == n) return false;
    (*w)[widest] -= unit;
  }
  return true;
}

size_t cellWidth(const Cell& c, const std::vector<size_t>& w, const Style& s) {
  size_t t = (c.colspan - 1) * s.bw;
  for (int i = 0; i < c.colspan; ++i) t += w[c.col + i];
  return t;
}

// ---- drawing ------------------------------------------------------------

struct Canvas {
  const Grid& g;
  const Style& s;
  const LayoutCode& layout;
  const std::vector<size_t>& w;
  const std::vector<const CellText*>& texts;  // by cell index
  std::vector<size_t> h;
  std::string pieces[16];
  std::string hseg;   // one unit of horizontal rule
  size_t hsegColumns = 1;
  std::vector<std::string>* out;

  int id(int r, int c) const { return r < 0 || r >= g.rows || c < 0 || c >= g.cols ? -1 : g.slot[r][c]; }
  bool vert(int r, int j) const { return j == 0 || j == g.cols ? s.ruled : id(r, j - 1) != id(r, j); }
  bool horiz(int b, int c) const { return b == 0 || b == g.rows || id(b - 1, c) != id(b, c); }

  const std::string& junction(int b, int j) const {
    int mask = (b > 0 && vert(b - 1, j) ? 8 : 0) | (b < g.rows && vert(b, j) ? 4 : 0) |
               (j > 0 && horiz(b, j - 1) ? 2 : 0) | (j < g.cols && horiz(b, j) ? 1 : 0);
    return pieces[mask];
  }

  // Line `index` of a cell, padded to its width and aligned.
  std::string cellText(int cell, size_t index) const {
    const Cell& c = g.cells[cell];
    const std::vector<std::string>& lines = texts[cell]->lines;
    size_t cw = cellWidth(c, w, s);
    const std::string empty;
    const std::string& t = index < lines.size() ? lines[index] : empty;
    size_t used = layoutColumns(layout, t);
    size_t pad = cw > used ? cw - used : 0;
    size_t left = c.align == Align::Center ? pad / 2 : c.align == Align::Right ? pad : 0;
    return std::string(left, ' ') + t + std::string(pad - left, ' ');
  }

  size_t linesAbove(const Cell& c, int r) const {
    size_t t = 0;
    for (int i = c.row; i < r; ++i) t += h[i] + (s.ruled ? 1 : 0);
    return t;
  }

  std::string blankSlot(int c) const { return std::string(w[c], ' '); }

  void textLine(int r, size_t k) {
    std::string line;
    for (int c = 0; c < g.cols;) {
      int cell = id(r, c);
      if (s.ruled) line += vert(r, c) ? pieces[12] : std::string();
      else if (c > 0) line += ' ';
      if (cell < 0) { line += blankSlot(c); ++c; continue; }
      const Cell& cc = g.cells[cell];
      line += cellText(cell, linesAbove(cc, r) + k);
      c += cc.colspan;
    }
    if (s.ruled) line += pieces[12];
    else trimBlanksKeepingStyles(&line, 0);  // a run's close after the blanks stays
    out->push_back(std::move(line));
  }

  void ruleLine(int b) {
    std::string line;
    for (int c = 0; c < g.cols;) {
      line += junction(b, c);
      int cell = id(b, c);
      if (b > 0 && b < g.rows && cell >= 0 && id(b - 1, c) == cell) {
        const Cell& cc = g.cells[cell];
        line += cellText(cell, linesAbove(cc, b) - 1);
        c += cc.colspan;
        continue;
      }
      for (size_t i = 0; i < w[c]; i += hsegColumns) line += hseg;
      ++c;
    }
    line += junction(b, g.cols);
    out->push_back(std::move(line));
  }

  void draw() {
    for (int r = 0; r < g.rows; ++r) {
      if (s.ruled) ruleLine(r);
      for (size_t k = 0; k < h[r]; ++k) textLine(r, k);
    }
    if (s.ruled) ruleLine(g.rows);
  }
};

void setPieces(Canvas& cv) {
  static const char* const box[16] = {"", "─", "─", "─", "│", "┌", "┐", "┬",
                                      "│", "└", "┘", "┴", "│", "├", "┤", "┼"};
  for (int m = 0; m < 16; ++m) {
    // No rule meets there: blanks as wide as a piece.
    if (cv.s.box) cv.pieces[m] = m == 0 ? std::string(cv.s.boxColumns, ' ') : inLayoutCode(cv.layout, box[m]);
    else cv.pieces[m] = m == 0 ? " " : (m & 12) == 0 ? "-" : (m & 3) == 0 ? "|" : "+";
  }
  cv.hseg = cv.s.box ? inLayoutCode(cv.layout, "─") : "-";
  cv.hsegColumns = cv.s.box ? cv.s.boxColumns : 1;
}

void rowHeights(Canvas& cv) {
  const Grid& g = cv.g;
  cv.h.assign(g.rows, 1);
  for (size_t i = 0; i < g.cells.size(); ++i) {
    const Cell& c = g.cells[i];
    if (c.rowspan == 1) cv.h[c.row] = std::max(cv.h[c.row], cv.texts[i]->lines.size());
  }
  for (size_t i = 0; i < g.cells.size(); ++i) {
    const Cell& c = g.cells[i];
    if (c.rowspan <= 1) continue;
    size_t lines = cv.texts[i]->lines.size();
    size_t have = (c.rowspan - 1) * (cv.s.ruled ? 1 : 0);
    for (int r = 0; r < c.rowspan; ++r) have += cv.h[c.row + r];
    if (lines > have) cv.h[c.row + c.rowspan - 1] += lines - have;
  }
}

// Cuts a line to `width` columns without splitting a character.
void fitLine(const LayoutCode& layout, std::string* l, size_t width) {
  if (l->size() <= width) return;  // no character takes more columns than bytes
  l->resize(layoutCut(layout, *l, width));
}

// The anchors of the row and of the cell itself come before its content.
void cellAnchors(Walker& w, const Cell& c) {
  for (const GumboNode* n : c.opens) w.anchors(n);
  if (c.element) w.anchors(c.element);
}

// Walks a cell's content into w, which is as wide as the cell.
void walkCell(Walker& w, const Cell& c, int depth) {
  ++w.ctx->cellDepth;
  ++w.ctx->cellWalks;
  cellAnchors(w, c);
  for (const GumboNode* n : c.content) w.node(n, depth + 1);
  w.finish();
  --w.ctx->cellDepth;
}

// The walked lines without the blank ones around them, each cut to the
// width, with their anchors.
CellText cellText(const RenderContext* ctx, Walker& w, size_t width) {
  CellText t;
  std::vector<std::string>& l = w.lines.lines;
  w.lines.settle(l.size());
  size_t first = 0;
  while (first < l.size() && l[first].empty()) ++first;
  while (l.size() > first && l.back().empty()) l.pop_back();
  t.lines.assign(std::make_move_iterator(l.begin() + first), std::make_move_iterator(l.end()));
  for (std::string& line : t.lines) fitLine(ctx->layout, &line, width);
  size_t last = t.lines.empty() ? 0 : t.lines.size() - 1;
  for (Anchor& a : w.lines.anchors)
    t.anchors.push_back(Anchor{std::move(a.name), std::min(a.row < first ? 0 : a.row - first, last)});
  return t;
}

// The natural layout: the widths it takes, what it needs to be placed.
void measureCell(RenderContext* ctx, Cell& c, int depth) {
  DryMarks marks;
  Walker w(ctx, kUnbounded, true);
  w.dry = &marks;
  walkCell(w, c, depth);
  c.minW = std::max<size_t>(w.flow.maxWord, 1);
  c.maxW = std::max(w.flow.maxLine, c.minW);
  c.need = w.flow.need;
  c.natural = cellText(ctx, w, kUnbounded);
  c.marks = std::move(marks.order);
}

// The cell laid out again at its width; its marks go where the table's go.
CellText layoutCell(RenderContext* ctx, const Cell& c, size_t width, int depth, DryMarks* dry) {
  Walker w(ctx, width, false);
  w.dry = dry;
  walkCell(w, c, depth);
  return cellText(ctx, w, width);
}

bool markShown(const Walker& w, uint32_t n) {
  return w.ctx->ledger.has(n) || (w.dry && w.dry->shown.count(n));
}

// The natural layout stands for the cell if it is wide enough and none of
// its marks has been shown since it was made; then they are shown here.
bool naturalFits(Walker& w, const Cell& c, size_t width) {
  if (c.need > width) return false;
  for (uint32_t n : c.marks)
    if (markShown(w, n)) return false;
  for (uint32_t n : c.marks) {
    if (!w.dry) w.ctx->ledger.take(n);
    else if (w.dry->shown.insert(n).second) w.dry->order.push_back(n);
  }
  return true;
}

// The cell's lines at its width: the natural layout (moved out of the
// table unless it is kept to be placed again), else a new layout in `own`.
const CellText* placeCell(Walker& w, Cell& c, size_t width, int depth, bool keep, CellText* own) {
  if (naturalFits(w, c, width)) {
    if (keep) return &c.natural;
    *own = std::move(c.natural);
    return own;
  }
  if (!keep) std::vector<std::string>().swap(c.natural.lines);  // not placed: freed before the new layout
  *own = layoutCell(w.ctx, c, width, depth, w.dry);
  return own;
}

// The cells' anchors at their rows in the drawn table.
void placeAnchors(const Canvas& cv, Lines* drawn) {
  std::vector<size_t> top(cv.g.rows + 1, 0);
  size_t rule = cv.s.ruled ? 1 : 0;
  for (int r = 0; r < cv.g.rows; ++r) top[r + 1] = top[r] + rule + cv.h[r];
  for (size_t i = 0; i < cv.g.cells.size(); ++i)
    for (const Anchor& a : cv.texts[i]->anchors)
      drawn->anchors.push_back(Anchor{a.name, top[cv.g.cells[i].row] + rule + a.row});
}

// A table whose columns cannot all hold their longest word: each row's
// cells one under the other, each whole at the width of the line, rows
// set apart by a blank line. Only a word wider than the line is cut.
void byRows(Walker& w, Grid& g, int depth, bool keep) {
  size_t width = w.flow.width > w.flow.indent ? w.flow.width - w.flow.indent : 0;
  int row = -1;
  for (Cell& c : g.cells) {
    if (c.row != row) w.block(true);
    row = c.row;
    Lines sub;
    CellText own;
    const CellText* t = placeCell(w, c, width, depth, keep, &own);
    sub.lines = t == &own ? std::move(own.lines) : t->lines;
    sub.anchors = t == &own ? std::move(own.anchors) : t->anchors;
    w.appendLines(sub);
  }
  w.block(true);
}

// A table that cannot be a grid: its cells one after the other.
void linear(Walker& w, const Grid& g, int depth) {
  for (const Cell& c : g.cells) {
    w.block(false);
    cellAnchors(w, c);
    for (const GumboNode* n : c.content) w.node(n, depth + 1);
    w.flow.endLine();
  }
}

void captions(Walker& w, const Grid& g, int depth) {
  for (const GumboNode* cap : g.captions) {
    w.block(false);
    w.children(cap, depth);
    w.flow.endLine();
  }
}

bool singleCell(const Grid& g) { return g.cols == 1 && g.rows <= 1; }

// The table met before, when it stands in a cell laid out again; else
// built now, and kept if it stands in a cell.
std::shared_ptr<TableLayout> tableLayout(RenderContext* ctx, const GumboNode* table) {
  bool inCell = ctx->cellDepth > 0;
  if (inCell) {
    auto it = ctx->tables.find(table);
    if (it != ctx->tables.end()) return it->second;
  }
  auto t = std::make_shared<TableLayout>();
  t->grid = buildGrid(table, &t->g);
  t->s = styleOf(ctx, table);
  if (inCell) ctx->tables.emplace(table, t);
  return t;
}

// Widths of a table: (narrowest, natural).
std::pair<size_t, size_t> measureTable(RenderContext* ctx, TableLayout& t, int depth) {
  if (t.measured) return t.widths;
  t.measured = true;
  for (Cell& c : t.g.cells) measureCell(ctx, c, depth);
  if (t.grid) {
    columnBounds(t.g, t.s, &t.mins, &t.maxs);
    size_t extra = singleCell(t.g) ? 0 : frame(t.s, t.g.cols);
    t.widths = {sum(t.mins) + extra, std::min(sum(t.maxs) + extra, kUnbounded)};
  } else {
    // Shown cell by cell: as wide as its widest cell.
    for (const Cell& c : t.g.cells)
      t.widths = {std::max(t.widths.first, c.minW), std::max(t.widths.second, c.maxW)};
  }
  return t.widths;
}

// The table laid out at the walker's width.
void placeTable(Walker& w, TableLayout& t, int depth, bool keep) {
  w.block(true);
  Grid& g = t.g;
  captions(w, g, depth);
  if (!t.grid || singleCell(g)) return linear(w, g, depth);
  const Style& s = t.s;
  measureTable(w.ctx, t, depth);
  std::vector<size_t> widths;
  size_t room = w.flow.width > w.flow.indent + frame(s, g.cols) ? w.flow.width - w.flow.indent - frame(s, g.cols) : 0;
  if (!columnWidths(t.mins, t.maxs, room, s, &widths)) return byRows(w, g, depth, keep);
  // Any narrower and the columns come out otherwise.
  w.flow.demand(w.flow.indent + frame(s, g.cols) + sum(widths));
  std::vector<CellText> own(g.cells.size());
  std::vector<const CellText*> texts(g.cells.size());
  for (size_t i = 0; i < g.cells.size(); ++i)
    texts[i] = placeCell(w, g.cells[i], cellWidth(g.cells[i], widths, s), depth, keep, &own[i]);
  Lines drawn;
  Canvas cv{g, s, w.ctx->layout, widths, texts, {}, {}, {}, 1, &drawn.lines};
  setPieces(cv);
  rowHeights(cv);
  cv.draw();
  placeAnchors(cv, &drawn);
  w.appendLines(drawn);
  w.block(true);
}

}  // namespace

void renderTable(Walker& w, const GumboNode* table, int depth) {
  std::shared_ptr<TableLayout> t = tableLayout(w.ctx, table);
  if (!w.flow.measuring) {
    bool outermost = w.ctx->cellDepth == 0;
    placeTable(w, *t, depth, !outermost);
    if (outermost) w.ctx->tables.clear();
    return;
  }
  // In a cell being measured: laid out as it will be placed there, but it
  // counts for the cell's widths by its own measure, not its lines.
  w.flow.endBlockLine();
  w.flow.measureWaitingMarker();
  size_t maxLine = w.flow.maxLine, maxWord = w.flow.maxWord;
  std::pair<size_t, size_t> m = measureTable(w.ctx, *t, depth);
  placeTable(w, *t, depth, true);
  w.flow.maxLine = maxLine;
  w.flow.maxWord = maxWord;
  w.flow.box(m.first, m.second);
}
