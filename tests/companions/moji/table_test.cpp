// Tables whose content the parser moved (misnested tags): every piece is
// shown, and none is put where a later insert would push it out of its row.
// Which tables are ruled: those with a border. A cell's measured layout is
// placed as it is only where a new layout would come out the same, and a
// table that fits lays each cell out once.
#include <gtest/gtest.h>

#include <string>

#include "companions/moji/moji_check_helper.h"
#include "companions/moji/render.h"

namespace {

TEST(MovedTableContent, StaysInPlaceAndWhole) {
  struct { const char* page; const char* shown[4]; } cases[] = {
      // Found by the fuzz target: the moved <p> stands between rows whose
      // order is not the page's, and once wrote past a row's cells.
      {"<table><a><td><td></td><p><tr><", {}},
      {"<table><a>A<td>B<td>C</td><p>P<tr><td>D", {"A", "B", "C", "D"}},
      {"<table><tr><td>1</td>x<td>2</td></tr>y<tr><td>3</td></tr></table>", {"1", "2", "3", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    std::string text = renderPage(c.page, "/G0");
    EXPECT_TRUE(renderingProblems(c.page, text).empty()) << text;
    for (const char* piece : c.shown)
      if (piece) { EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text; }
  }
}

TEST(TableRules, OnlyATableWithABorderIsRuled) {
  const char* const ruled = "+-+--+\n|a|bb|\n+-+--+\n";
  const char* const plain = "a bb\n";
  struct { const char* table; const char* text; } cases[] = {
      {"<table>", plain},
      {"<table border=0>", plain},
      {"<table border=\"00\">", plain},
      {"<table border=\" 0px\">", plain},
      {"<table border=1>", ruled},
      {"<table border=\"2\">", ruled},
      {"<table border>", ruled},
      {"<table border=\"\">", ruled},
      {"<table border=yes>", ruled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::string page = std::string(c.table) + "<tr><td>a</td><td>bb</td></tr></table>";
    EXPECT_EQ(renderPage(page, "/G0"), c.text);
  }
  // The columns of a plain table keep no blanks at their line's end.
  EXPECT_EQ(renderPage("<table><tr><td>long first</td><td>x</td></tr><tr><td>a</td><td>b</td></tr></table>", "/G0"),
            "long first x\na          b\n");
}

// An icon's bracketed label is one word: its narrow column is as wide as
// the label. Longer alt text, or one with a blank, wraps as text does.
TEST(TableCells, KeepAnIconsLabelOnOneRow) {
  struct { const char* alt; const char* text; } cases[] = {
      {"[注意]", "[注意] あいうえおかきく\n       けこさしすせそた\n       ちつてと\n"},
      {"［注意］", "［注意］ あいうえおかき\n         くけこさしすせ\n         そたちつてと\n"},
      {"[注意注意注意注]",  // the longest label, 16 columns
       "[注意注意注意注] あいう\n                 えおか\n                 きくけ\n"
       "                 こさし\n                 すせそ\n                 たちつ\n"
       "                 てと\n"},
      {"[注意注意注意注意]", "[注意注  あいうえおかき\n意注意注 くけこさしすせ\n意]      そたちつてと\n"},
      {"[注意 事項]", "[注意  あいうえおかきく\n事項]  けこさしすせそた\n       ちつてと\n"},
      {"注意事項", "注意 あいうえおかきくけ\n事項 こさしすせそたちつ\n     てと\n"},
  };
  for (const auto& c : cases) {
    std::string page = std::string("<table><tr><td><img alt=\"") + c.alt +
                       "\" src=x><td>あいうえおかきくけこさしすせそたちつてと</table>";
    EXPECT_EQ(toUtf8(renderPage(page, "/W24")), c.text) << c.alt;
  }
}

// Each cell is laid out once as wide as it runs; in a narrower column
// that layout would differ (an indent capped, a rule as wide as the cell,
// a table in it drawn narrower), so the cell is laid out again.
TEST(TableCells, PlacedAsMeasuredOnlyWhereTheyComeOutAlike) {
  struct { const char* name; std::string page; const char* text; } cases[] = {
      // Its second row would keep the indent.
      {"a list in a cell narrower than an indent allows",
       "<table border=1><tr><td><ul><li>ab<br>cd</ul><td>a long text</table>",
       "+----+-----------+\n|\xE3\x83\xBB" "ab|a long text|\n|cd  |           |\n+----+-----------+\n"},
      {"a rule as wide as its cell", "<table border=1><tr><td>ab<hr>cd<td>x</table>",
       "+--+-+\n|ab|x|\n|--| |\n|cd| |\n+--+-+\n"},
      {"a table in a cell that must give way",
       "<table border=1><tr><td><table border=1><tr><td>inner words here<td>and more</table>"
       "<td>outer text long enough that the outer cell must give way</table>",
       "+----------------+--------------------+\n"
       "|+-------+-----+ |outer text long     |\n"
       "||inner  |and  | |enough that the     |\n"
       "||words  |more | |outer cell must give|\n"
       "||here   |     | |way                 |\n"
       "|+-------+-----+ |                    |\n"
       "+----------------+--------------------+\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(renderPage(c.page, "/G0 /W40")), c.text) << c.name;
}

// A cell is aligned as its align attribute says, else as its row's, else
// as its row group's; only a header cell none of them aligns is centred.
// An unknown word aligns nothing, so what is around it decides.
TEST(TableCells, AlignAsTheCellItsRowOrItsGroupSays) {
  struct { const char* group; const char* row; const char* cell; const char* line; } cases[] = {
      {"", "<tr>", "<th>ab", "   ab"},
      {"", "<tr>", "<th align=left>ab", "ab"},
      {"", "<tr>", "<th align=LEFT>ab", "ab"},
      {"", "<tr>", "<th align=right>ab", "      ab"},
      {"", "<tr>", "<th align=justify>ab", "ab"},
      {"", "<tr>", "<td align=middle>ab", "   ab"},
      {"", "<tr>", "<th align=bogus>ab", "   ab"},
      {"", "<tr>", "<th align=\" left \">ab", "   ab"},
      {"", "<tr>", "<td>ab", "ab"},
      {"", "<tr>", "<td align=center>ab", "   ab"},
      {"", "<tr>", "<td align=right>ab", "      ab"},
      {"", "<tr align=right>", "<td>ab", "      ab"},
      {"", "<tr align=right>", "<th>ab", "      ab"},
      {"", "<tr align=left>", "<th>ab", "ab"},
      {"", "<tr align=center>", "<td>ab", "   ab"},
      {"", "<tr align=right>", "<td align=left>ab", "ab"},
      {"", "<tr align=left>", "<th align=center>ab", "   ab"},
      {"", "<tr align=bogus>", "<th>ab", "   ab"},
      {"<tbody align=right>", "<tr>", "<td>ab", "      ab"},
      {"<thead align=left>", "<tr>", "<th>ab", "ab"},
      {"<tfoot align=center>", "<tr>", "<td>ab", "   ab"},
      {"<tbody align=right>", "<tr align=center>", "<td>ab", "   ab"},
      {"<tbody align=right>", "<tr>", "<th align=left>ab", "ab"},
  };
  for (const auto& c : cases) {
    std::string page = std::string("<table>") + c.group + "<tr><td>12345678" + c.row + c.cell + "</table>";
    EXPECT_EQ(renderPage(page, "/G0"), std::string("12345678\n") + c.line + "\n") << c.group << c.row << c.cell;
  }
}

size_t cellWalks(const std::string& page, size_t width) {
  MojiOptions o;
  o.width = width;
  o.ruling = 0;
  RenderContext ctx;
  ctx.options = &o;
  ctx.source = page.c_str();
  GumboOutput* out = gumbo_parse(page.c_str());
  std::vector<std::string> lines;
  renderPage(&ctx, out, &lines);
  gumbo_destroy_output(&kGumboDefaultOptions, out);
  return ctx.cellWalks;
}

TEST(TableCells, AreLaidOutOnceWhereTheyFit) {
  const std::string two = "<table border=1><tr><td>a<td>b<tr><td>c<td>";
  const std::string inner = "<table border=1><tr><td>p<td>q</table>";
  struct { const char* name; std::string page; size_t width, walks; } cases[] = {
      {"a table that fits", two + "d</table>", 79, 4},
      {"one cell wraps", two + "a few words to wrap</table>", 20, 5},
      {"a table in a cell", "<table border=1><tr><td>x<td>" + inner + "</table>", 79, 4},
      // The outer cell is laid out again and the inner table with it; its
      // cells fit their columns still.
      {"a table in a cell that wraps", "<table border=1><tr><td>x<td>some more words here " + inner + "</table>", 20, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(cellWalks(c.page, c.width), c.walks) << c.name;
}

}  // namespace
