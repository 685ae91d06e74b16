// Blank lines between blocks: a paragraph's margin collapses where a list
// item, a definition or a table cell begins, and definition lists nested
// in a definition (tables of contents) keep no blank lines of their own.
#include <gtest/gtest.h>

#include <string>

#include "companions/moji/moji_check_helper.h"

namespace {

// Each body is wrapped in a bare page, rendered with default options and compared as a whole, so
// one blank line too many or too few fails the case. The table cases also depend on the default
// ruling, whose lines are double-width: a cell is padded to an even number of columns, so "c"
// takes one ─ and shows as "c " while "cell" takes two.
TEST(BlockMargins, CollapseAtTheStartOfAnItem) {
  struct Case {
    const char* what;
    const char* body;
    // The whole expected rendering in UTF-8, with its final line end.
    const char* text;
  } cases[] = {
      {"paragraph items start on the marker's row, one blank between",
       "<ul><li><p>one</p></li><li><p>two</p></li></ul><p>after</p>",
       "・one\n\n・two\n\nafter\n"},
      {"a heading or a div at an item's start", "<ul><li><h3>head</h3></li><li><div><p>deep</p></div></li></ul>",
       "・head\n\n・deep\n"},
      {"an ordered item's number too", "<ol><li><p>first</p><p>second para</p></li></ol>",
       "1. first\n\n   second para\n"},
      {"text before the paragraph keeps the marker", "<ul><li>lead<p>para</p></li></ul>",
       "・lead\n\n  para\n"},
      {"an empty item still shows its marker", "<ul><li><p></p></li><li>x</li></ul>", "・\n・x\n"},
      {"a table in an item puts the marker on its own row",
       "<ul><li><table border=1><tr><td>c</td><td>d</td></tr></table></li></ul>",
       "・\n  ┌─┬─┐\n  │c │d │\n  └─┴─┘\n"},
      {"a definition's paragraph follows its term directly",
       "<dl><dt>term</dt><dd><p>meaning</p></dd><dt>next</dt><dd>x</dd></dl>",
       "term\n    meaning\n\nnext\n    x\n"},
      {"a table cell's paragraph has no blank above it",
       "<table border=1><tr><td><p>cell</p></td><td>b</td></tr></table>",
       "┌──┬─┐\n│cell│b │\n└──┴─┘\n"},
      {"a nested table of contents has no blank rows",
       "<dl><dt>1. Chapter</dt><dd><dl><dt>1.1. Section</dt><dd><dl><dt>1.1.1. Sub</dt></dl></dd>"
       "<dt>1.2. Section</dt></dl></dd><dt>2. Chapter</dt></dl><p>after</p>",
       "1. Chapter\n    1.1. Section\n        1.1.1. Sub\n    1.2. Section\n2. Chapter\n\nafter\n"},
  };
  for (const Case& c : cases) {
    // Names the case in each failure below, since all cases share the same two checks.
    SCOPED_TRACE(c.what);
    std::string page = std::string("<html><body>") + c.body + "</body></html>";
    std::string text = renderPage(page);
    EXPECT_EQ(toUtf8(text), c.text);
    // No body holds a link or an image, so what counts here is the line width, the final line end
    // and valid CP932 bytes.
    for (const std::string& p : renderingProblems(page, text)) ADD_FAILURE() << p;
  }
}

}  // namespace
