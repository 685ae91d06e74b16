// The rule under a heading: as wide as the heading, rounded up to whole
// double-width units, but never past the line width.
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
    std::string heading, rule;
  } cases[] = {
      {"/G3", "abc", "━━"},                            // odd width rounds up
      {"/G3", "abcd", "━━"},
      {"/G3 /W21", std::string(21, 'a'), "━━━━━━━━━━"},  // full odd line: round down
      {"/G0 /W21", std::string(21, 'a'), std::string(21, '=')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + (" " + c.heading));
    std::string page = "<html><body><h1>" + c.heading + "</h1><p>x</p></body></html>";
    std::string text = renderPage(page, c.options);
    EXPECT_EQ(lineAfter(toUtf8(text), c.heading), c.rule);
    size_t width = std::string(c.options).find("/W21") != std::string::npos ? 21 : 79;
    for (const std::string& p : renderingProblems(page, text, width)) ADD_FAILURE() << p;
  }
}

}  // namespace
