// Line breaking: widths, Japanese rules, words.
#include "companions/moji/flow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "companions/moji/moji_check_helper.h"

namespace {

// The text is the whole rendering in UTF-8, with a newline after each line, so a blank line or a
// trailing space too many also fails.
struct BreakCase {
  const char* name;
  const char* page;
  const char* options;
  const char* text;
};

// At /W20 a line holds ten double-byte characters.
const BreakCase kBreaks[] = {
    {"japanese fills the line", "<p>あいうえおかきくけこさしす", "/W20", "あいうえおかきくけこ\nさしす\n"},
    {"no closing punctuation at line start", "<p>あいうえおかきくけこ。さし", "/W20", "あいうえおかきくけ\nこ。さし\n"},
    {"no small kana at line start", "<p>あいうえおかきくけこゃさ", "/W20", "あいうえおかきくけ\nこゃさ\n"},
    {"no long vowel mark at line start", "<p>あいうえおかきくけこーさ", "/W20", "あいうえおかきくけ\nこーさ\n"},
    {"no opening bracket at line end", "<p>あいうえおかきくけ「こ」", "/W20", "あいうえおかきくけ\n「こ」\n"},
    {"ascii words break at spaces", "<p>alpha beta gamma delta epsilon", "/W20", "alpha beta gamma\ndelta epsilon\n"},
    {"a word longer than the line is cut", "<p>abcdefghijklmnopqrstuvwxyz", "/W20", "abcdefghijklmnopqrst\nuvwxyz\n"},
    {"ascii word stays whole next to japanese", "<p>あいうえおかきくhello", "/W20", "あいうえおかきく\nhello\n"},
    {"no comma at line start after japanese", "<p>あいうえおかきくけこ,x", "/W20", "あいうえおかきくけ\nこ,x\n"},
    {"newline between japanese is no space", "<p>日本\n語", "", "日本語\n"},
    {"newline between words is a space", "<p>one\ntwo", "", "one two\n"},
    {"no-break space keeps words together", "<p>aaaaaaaaaaaaaaaaa b&nbsp;c", "/W20", "aaaaaaaaaaaaaaaaa\nb c\n"},
    {"wbr allows a break", "<p>abcdefghijklmno<wbr>pqrstuvwxyz", "/W20", "abcdefghijklmno\npqrstuvwxyz\n"},
    {"geta marks break like other characters", "<p>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "/W20", "〓〓〓〓〓〓〓〓〓〓\n〓\n"},
    {"a long run after a word goes down and is cut", "<p>o 漢字漢字漢字漢字漢字漢", "/W20", "o 漢字漢字漢字漢字漢\n字漢\n"},
    {"a double-byte character never splits", "<p>abcdefghijklmnopqrsあ", "/W20", "abcdefghijklmnopqrs\nあ\n"},
};

// At 20 columns, ten kana fill the line, but when "。" follows, the tenth moves down with it, since
// "。" may not start a line. In "o 漢字…" the first two columns leave 18, room for nine characters.
// After 17 letters and a space, "b&nbsp;c" would end at column 21, so all of it goes down.
TEST(Flow, BreaksLinesByTheRules) {
  for (const BreakCase& c : kBreaks) EXPECT_EQ(toUtf8(renderPage(c.page, c.options)), c.text) << c.name;
}

// Without a code argument the bytes are read as CP932, where each of these four characters takes
// two bytes, hence the steps of 2. The small ぁ may not start a line, while the full-size あ may.
TEST(Flow, ClassifiesJapanesePunctuation) {
  const std::string s = "\x81\x42\x81\x75\x82\xA0\x82\x9F";  // 。「あぁ in CP932
  EXPECT_EQ(classify(s.data(), 2), CharClass::NoStart);
  EXPECT_EQ(classify(s.data() + 2, 2), CharClass::NoEnd);
  EXPECT_EQ(classify(s.data() + 4, 2), CharClass::Wide);
  EXPECT_EQ(classify(s.data() + 6, 2), CharClass::NoStart);
  EXPECT_EQ(classify("a", 1), CharClass::Narrow);
  EXPECT_EQ(classify(")", 1), CharClass::NarrowNoStart);
}

// In UTF-8 the Japanese rules hold among kana, ideographs and their
// punctuation; other wide characters and ambiguous ones are letters.
TEST(Flow, ClassifiesUtf8Characters) {
  // The kind says how a character breaks, not how many columns it takes: Hangul and the emoji are
  // Narrow here because they break like letters of a word.
  const struct {
    const char* utf8;
    CharClass kind;
  } cases[] = {
      {"あ", CharClass::Wide},          {"漢", CharClass::Wide},          {"Ａ", CharClass::Wide},
      {"。", CharClass::NoStart},       {"ゃ", CharClass::NoStart},       {"「", CharClass::NoEnd},
      {"ｧ", CharClass::NoStart},        {"ｱ", CharClass::Wide},           {"”", CharClass::NarrowNoStart},
      {"“", CharClass::NarrowNoEnd},    {"°", CharClass::NarrowNoStart},  {"…", CharClass::NarrowNoStart},
      {"한", CharClass::Narrow},        {"😀", CharClass::Narrow},        {"Я", CharClass::Narrow},
      {"é", CharClass::Narrow},         {")", CharClass::NarrowNoStart},  {"a", CharClass::Narrow},
  };
  // The length is measured for each character because UTF-8 ones vary: 1 byte for "a", 2 for "é",
  // 3 for "漢" and 4 for the emoji.
  for (const auto& c : cases)
    EXPECT_EQ(classify(c.utf8, strlen(c.utf8), TextCode::kUtf8), c.kind) << c.utf8;
}

// The line "ab cdefg" has a natural width of 2+1+5 = 8, and its longest unbreakable piece is 5.
// Measuring is switched on before the first text goes in, and the line is ended before the widths
// are read.
TEST(Flow, MeasuresNarrowestAndNaturalWidths) {
  Flow f;
  f.measuring = true;
  f.put("ab", 2);
  f.space();
  f.put("cdefg", 5);
  f.endLine();
  EXPECT_EQ(f.maxLine, 8u);
  EXPECT_EQ(f.maxWord, 5u);
}

}  // namespace
