// The tree walk: the parsed page becomes blocks of lines. Every element
// kind has one small handler, chosen from a table by tag; tables have
// their own unit (table.cpp).
#pragma once
#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "companions/moji/flow.h"
#include "companions/moji/forms.h"
#include "companions/moji/marks.h"
#include "companions/moji/nodes.h"
#include "companions/moji/options.h"
#include "protocol/moji_side_files.h"

struct TableLayout;  // table.cpp: a table's grid and its cells' kept layouts

// Marks a walk shows without taking them from the page's ledger: a table
// cell laid out to be measured, whose marks are taken only when that
// layout is placed.
struct DryMarks {
  std::unordered_set<uint32_t> shown;
  std::vector<uint32_t> order;  // as they were shown
};

// What one page's walk shares: options, the marks and which were shown,
// the tables met inside cells with their cells' layouts.
struct RenderContext {
  const MojiOptions* options = nullptr;
  LayoutCode layout;                     // the rendering's code and measure, from the options
  const char* source = nullptr;          // the parsed text, for offsets
  const std::vector<MarkAt>* marks = nullptr;
  size_t nextMark = 0;                   // in marks, after the last an element was found to carry
  const FormModel* forms = nullptr;      // the controls' numbers and values, the refresh
  std::string refreshTarget;             // the refresh's URL resolved, UTF-8
  MarkLedger ledger;
  // A table inside a cell is placed each time its cell is laid out, and
  // measured once: its grid and cells' layouts are kept here until the
  // outermost table is drawn.
  std::unordered_map<const GumboNode*, std::shared_ptr<TableLayout>> tables;
  int cellDepth = 0;       // table cells being walked, outermost first
  size_t cellWalks = 0;    // cells walked, for the tests and benches
};

// Walks a subtree into a flow. One walker per block area: the page, and
// each table cell.
struct Walker {
  RenderContext* ctx;
  Flow flow;
  Lines lines;
  int listDepth = 0;
  int defDepth = 0;           // definitions (dd) the walk is inside
  // Lines there were when the innermost list item or definition began: a
  // block starting with nothing shown since keeps no blank above it.
  size_t itemTop = static_cast<size_t>(-1);
  std::vector<int> counters;  // ordered list numbers, innermost last
  std::unordered_set<const GumboNode*> skip;  // moved out of a table, shown in it
  DryMarks* dry = nullptr;    // where its marks go; null: the page's ledger
  // The runs of screen attributes open, innermost last (/S): their kinds,
  // a link's number.
  struct OpenStyle {
    AttributeKind kind;
    uint32_t number;
  };
  std::vector<OpenStyle> styles;
  std::string textBuffer;  // text's pieces on their way to the flow, its room kept

  // A measuring walker lays its content out as wide as it runs (the
  // natural layout of a cell) and tracks the widths of what it lays out.
  Walker(RenderContext* c, size_t width, bool measuring);
  void node(const GumboNode* n, int depth);
  void children(const GumboNode* n, int depth);
  void text(const char* utf8, size_t n);
  void putText(const std::string& coded);     // text in the layout's code: attribute texts, markers
  // A mark shown opens its link's run, which the element carrying the
  // mark closes (endLink); one whose element never comes ends with the
  // element around it.
  void mark(MarkKind kind, uint32_t number);
  // The mark the parser dropped; true when the element carries a mark,
  // whose link's run is then open for the element's content (also when
  // the parser put the mark's text inside an element before it, whose
  // end closed the run).
  bool elementMark(const GumboNode* n);
  // Runs of screen attributes, under /S only.
  void openStyle(AttributeKind kind, uint32_t number = 0);
  void closeStyle(AttributeKind kind);  // the innermost run of kind, and the runs inside it
  void closeStylesTo(size_t depth);     // every run opened since there were depth
  void endLink() { closeStyle(kAttrLink); }
  void block(bool blankAround);               // end the line; owe a blank
  void addLine(std::string line);             // a whole line (rules, tables)
  void appendLines(const Lines& sub);         // a laid-out block at indent, its anchors too
  void anchors(const GumboNode* n);           // the element's id and <a name>
  size_t deeper(size_t by);                   // the indent one level in, capped
  void finish();
};

// Lays out a table element at the walker's indent.
void renderTable(Walker& w, const GumboNode* table, int depth);

// Turns the whole page into text lines (title line first when there is
// one), with the rows of its anchors in page order. Returns 0.
int renderPage(RenderContext* ctx, const GumboOutput* out, std::vector<std::string>* lines,
               std::vector<Anchor>* anchors = nullptr);

// Deep enough for any page the nesting bound lets through.
constexpr int kMaxWalkDepth = 600;
// Indentation stops growing where a line would keep fewer text columns.
constexpr size_t kMinTextColumns = 20;
