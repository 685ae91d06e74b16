#include "platform/locale_code.h"

#include <gtest/gtest.h>

namespace {

// The code set names glibc and the BSDs give, in any case; the C locale's
// ANSI_X3.4-1968 and every other set are "other", and their terminals are
// taken for UTF-8 as before.
TEST(LocaleCode, CodeSetNames) {
  const struct {
    const char* codeset;
    LocaleCode code;
    TerminalCode terminal;
  } cases[] = {
      {"UTF-8", LocaleCode::kUtf8, TerminalCode::kUtf8},
      {"utf8", LocaleCode::kUtf8, TerminalCode::kUtf8},
      {"SHIFT_JIS", LocaleCode::kShiftJis, TerminalCode::kShiftJis},
      {"SJIS", LocaleCode::kShiftJis, TerminalCode::kShiftJis},
      {"CP932", LocaleCode::kShiftJis, TerminalCode::kShiftJis},
      {"EUC-JP", LocaleCode::kEucJp, TerminalCode::kEucJp},
      {"eucJP", LocaleCode::kEucJp, TerminalCode::kEucJp},
      {"ANSI_X3.4-1968", LocaleCode::kOther, TerminalCode::kUtf8},
      {"ISO-8859-1", LocaleCode::kOther, TerminalCode::kUtf8},
      {"", LocaleCode::kOther, TerminalCode::kUtf8},
      {nullptr, LocaleCode::kOther, TerminalCode::kUtf8},
  };
  for (const auto& c : cases) {
    LocaleCode code = localeCodeOf(c.codeset);
    EXPECT_EQ(code, c.code) << (c.codeset ? c.codeset : "null");
    EXPECT_EQ(terminalCodeFor(code), c.terminal) << (c.codeset ? c.codeset : "null");
  }
}

}  // namespace
