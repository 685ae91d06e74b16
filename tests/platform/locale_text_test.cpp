// Text written out in the locale's code: the choice of code by the locale,
// and the conversion of text cut anywhere between writes.
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text_code.h"
#include "support/scratch_dir.h"

namespace {

class LocaleTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("LC_ALL");
    hadLocale_ = old != nullptr;
    if (old) oldLocale_ = old;
  }
  void TearDown() override {
    if (hadLocale_) setenv("LC_ALL", oldLocale_.c_str(), 1);
    else unsetenv("LC_ALL");
  }

  // What the writer made of the pieces, written one call each, then closed.
  std::string written(const char* locale, const std::vector<std::string>& pieces) {
    setenv("LC_ALL", locale, 1);
    std::string path = dir_.at("out");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    LocaleWriter w;
    EXPECT_EQ(openLocaleWriter(&w, fd), 0);
    for (const auto& p : pieces) EXPECT_TRUE(localeWrite(&w, p.data(), p.size()));
    EXPECT_TRUE(closeLocaleWriter(&w));
    close(fd);
    return dir_.read("out");
  }

  ScratchDir dir_;
  bool hadLocale_ = false;
  std::string oldLocale_;
};

TEST_F(LocaleTextTest, CodeByLocale) {
  const struct {
    const char* locale;
    const char* code;  // null: the Shift_JIS bytes pass
  } cases[] = {{"C.UTF-8", "UTF-8"}, {"C", nullptr}, {"POSIX", nullptr}, {"no_SUCH.locale", nullptr}};
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    const char* code = localeOutputCode();
    EXPECT_EQ(std::string(code ? code : "(as it is)"), std::string(c.code ? c.code : "(as it is)"))
        << c.locale;
  }
  // Text already in UTF-8 goes to a UTF-8 locale as it is.
  setHostTextCode(TextCode::kUtf8);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(localeOutputCode(), nullptr);
  setHostTextCode(TextCode::kShiftJis);
}

TEST_F(LocaleTextTest, ConvertsWhateverTheCuts) {
  const std::string nihon = "\x93\xfa\x96\x7b";  // 日本 in Shift_JIS
  const struct {
    const char* what;
    const char* locale;
    std::vector<std::string> pieces;
    std::string expected;
  } cases[] = {
      {"whole", "C.UTF-8", {"a" + nihon + "\n"}, "a\xe6\x97\xa5\xe6\x9c\xac\n"},
      {"a lead at a write's end", "C.UTF-8", {"a\x93", "\xfa\x96", "\x7b" "b"},
       "a\xe6\x97\xa5\xe6\x9c\xac" "b"},
      {"one byte a write", "C.UTF-8", {"\x93", "\xfa", "\x96", "\x7b"}, "\xe6\x97\xa5\xe6\x9c\xac"},
      {"half-width katakana", "C.UTF-8", {"\xb1"}, "\xef\xbd\xb1"},
      {"no character: ?", "C.UTF-8", {"x\xff" "y\x80"}, "x?y?"},
      {"a lead the text ends in: ?", "C.UTF-8", {"z\x93"}, "z?"},
      {"C leaves the bytes", "C", {"a\x93", "\xfa\xff"}, "a\x93\xfa\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.locale, c.pieces), c.expected) << c.what;
}

}  // namespace
