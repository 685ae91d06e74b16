// Tables whose content the parser moved (misnested tags): every piece is
// shown, and none is put where a later insert would push it out of its row.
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
      if (piece) EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
  }
}

}  // namespace
