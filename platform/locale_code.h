// The locale's code: which bytes the user's terminal reads and writes, from
// the code set of LC_CTYPE. The text code follows it (UTF-8 under a UTF-8
// locale); every other locale keeps Shift_JIS inside, an EUC-JP terminal
// getting it converted at the console and the C/POSIX locale getting the
// UTF-8 of most terminals today, as before.
#pragma once
#include <cstdint>

enum class LocaleCode : uint8_t {
  kOther,     // C, POSIX and every code set not named below
  kShiftJis,  // SHIFT_JIS, SJIS, CP932, WINDOWS-31J
  kUtf8,
  kEucJp,
};

// What the terminal reads and writes: Shift_JIS, UTF-8 or EUC-JP.
enum class TerminalCode : uint8_t { kShiftJis, kUtf8, kEucJp };

// The terminal's code under a locale: the C/POSIX locale and the rest are
// taken for the UTF-8 of most terminals today.
TerminalCode terminalCodeFor(LocaleCode locale);

// The kind of a code set name as nl_langinfo(CODESET) gives it (any case).
LocaleCode localeCodeOf(const char* codeset);

// The locale of the environment (LC_ALL, LC_CTYPE, LANG), read once. The
// global locale stays "C", so no byte test of the programs changes.
LocaleCode hostLocaleCode();

// Every program's main calls this first: the text code becomes UTF-8
// under a UTF-8 locale and stays Shift_JIS under every other.
void useLocaleTextCode();
