/*
 * Checks the step from page text to CP932 and the reading of UTF-8. The nearest forms go through
 * toCp932 and back through toUtf8, so both columns of the table can be written in UTF-8. readUtf8
 * is checked by the length it returns and the code point it stores: a bad form takes one byte and
 * gives U+FFFD, so reading can go on at the next byte. The last test sends control characters
 * through the whole of renderPage.
 */
#include "companions/moji/textcode.h"

#include <gtest/gtest.h>

#include "companions/moji/moji_check_helper.h"

namespace {

struct NearCase {
  const char* in;   // UTF-8
  const char* out;  // UTF-8 of the CP932 result
};

// Characters CP932 lacks come out in their nearest CP932 form.
const NearCase kNear[] = {
    {"a\u00A0b", "a b"},       {"\u2013\u2014", "-―"},     {"\u00A9\u00AE\u2122", "(C)(R)TM"},
    {"\u20AC", "EUR"},         {"\u00AB\u00BB", "<<>>"},   {"\u2022", "・"},
    {"\u2264\u2265", "≦≧"},     {"\u2665", "〓"},           {"\u2713", "レ"},
    {"\u00E9\u00C5\u0142", "eAl"}, {"\u00DF\u00E6", "ssae"}, {"\u301C", "～"},
    {"e\u0301", "e"},          {"\U0001F600", "〓"},       {"\u00A5", "￥"},
    {"x\x1B[31my\x07", "x[31my"}, {"\u200B", ""},           {"\u00D7\u00F7", "×÷"},
};

TEST(TextCode, NearestFormsForWhatCp932Lacks) {
  for (const NearCase& c : kNear) EXPECT_EQ(toUtf8(toCp932(c.in)), c.out) << c.in;
}

TEST(TextCode, ReadsUtf8AndRejectsBadForms) {
  uint32_t cp;
  EXPECT_EQ(readUtf8("\xE3\x81\x82", 3, &cp), 3u);
  EXPECT_EQ(cp, 0x3042u);
  EXPECT_EQ(readUtf8("\xC0\x80", 2, &cp), 1u);  // overlong
  EXPECT_EQ(cp, 0xFFFDu);
  EXPECT_EQ(readUtf8("\xED\xA0\x80", 3, &cp), 1u);  // surrogate
  EXPECT_EQ(cp, 0xFFFDu);
  EXPECT_EQ(readUtf8("\xE3\x81", 2, &cp), 1u);  // cut short
}

}  // namespace

TEST(TextCode, ControlBytesOfThePageNeverReachTheOutput) {
  std::string words(200, 'w');
  EXPECT_EQ(toUtf8(renderPage("<p>a\x02" "b\x1B[2Jc\x7F" "d<img alt='x\x1B]0;t\x07'><!--" + words + "-->")),
            "a〓b〓[2Jc〓dx〓]0;t〓\n");  // the parser makes them U+FFFD
}
