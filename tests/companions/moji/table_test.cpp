// Tables whose content the parser moved (misnested tags): every piece is
// shown, and none is put where a later insert would push it out of its row.
// Which tables are ruled: those with a border.
#include <gtest/gtest.h>

#include <string>

#include "companions/moji/moji_check_helper.h"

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

}  // namespace
