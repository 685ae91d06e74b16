// The rule under a heading: in Shift_JIS as wide as the heading rounded
// up to whole double-width pieces, in the UTF-8 rendering (/O2) as wide as
// the heading to the column, ambiguous characters narrow or wide; never
// past the line width.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "companions/moji/moji_check_helper.h"

namespace {

std::string lineAfter(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line && std::getline(in, l)) return l;
  return "(no line after " + line + ")";
}

TEST(HeadingRule, FitsTheHeadingAndTheWidth) {
  struct Case {
    const char* options;
    const char* tag;
    std::string heading, rule;  // UTF-8
  } cases[] = {
      {"/G3", "h1", "abc", "━━"},  // odd width rounds up
      {"/G3", "h1", "abcd", "━━"},
      {"/G3 /W21", "h1", std::string(21, 'a'), "━━━━━━━━━━"},  // full odd line: round down
      {"/G0 /W21", "h1", std::string(21, 'a'), std::string(21, '=')},
      // The pieces take one column when ambiguous characters are narrow...
      {"/O2 /M1", "h1", "Scripts", "━━━━━━━"},
      {"/O2 /M1", "h2", "日本語 ok", "─────────"},
      // ...and two when they are wide: an odd column is a half piece.
      {"/O2 /M2", "h1", "Scripts", "━━━╸"},
      {"/O2 /M2", "h2", "Odd", "─╴"},
      {"/O2 /M2", "h1", "abcd", "━━"},
      {"/O2 /M2", "h2", "Α Greek β", "─────╴"},  // Greek is ambiguous: 11 columns
      {"/O2 /M2 /W21", "h1", std::string(21, 'a'), "━━━━━━━━━━╸"},
      {"/O2 /M2 /G0", "h1", "Odd", "==="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + (" " + c.heading));
    std::string page = std::string("<html><body><") + c.tag + ">" + c.heading + "</" + c.tag +
                       "><p>x</p></body></html>";
    std::string text = renderPage(page, c.options);
    bool utf8 = std::string(c.options).find("/O2") != std::string::npos;
    EXPECT_EQ(lineAfter(utf8 ? text : toUtf8(text), c.heading), c.rule);
    size_t width = std::string(c.options).find("/W21") != std::string::npos ? 21 : 79;
    for (const std::string& p : renderingProblems(page, text, width, layoutOf(c.options))) ADD_FAILURE() << p;
  }
}

std::string repeat(const char* piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// A rule across the page is the line's full width in the UTF-8 rendering
// too, also where its pieces take two columns and the line is odd.
TEST(HeadingRule, HorizontalRuleTakesTheWholeLine) {
  struct Case {
    const char* options;
    std::string rule;
  } cases[] = {
      {"/O2 /M1 /W21", repeat("─", 21)},
      {"/O2 /M2 /W21", repeat("─", 10) + "╴"},
      {"/O2 /M2 /W20", repeat("─", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The rule is the line after the blank under the first paragraph.
    EXPECT_EQ(lineAfter(renderPage("<p>above</p><hr><p>below</p>", c.options), ""), c.rule);
  }
}

}  // namespace
