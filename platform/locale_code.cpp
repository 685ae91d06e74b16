// The locale's code set and the text code chosen from it.
#include "platform/locale_code.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include "platform/text_code.h"

// Maps the code set name of the environment's LC_CTYPE to a LocaleCode, from which the terminal's
// code and the internal text code are chosen separately, so the two can differ.
TerminalCode terminalCodeFor(LocaleCode locale) {
  switch (locale) {
    case LocaleCode::kShiftJis: return TerminalCode::kShiftJis;
    case LocaleCode::kEucJp: return TerminalCode::kEucJp;
    default: return TerminalCode::kUtf8;
  }
}

LocaleCode localeCodeOf(const char* codeset) {
  static const struct {
    const char* name;
    LocaleCode code;
  } kNames[] = {
      {"UTF-8", LocaleCode::kUtf8},         {"UTF8", LocaleCode::kUtf8},
      {"SHIFT_JIS", LocaleCode::kShiftJis}, {"SHIFT-JIS", LocaleCode::kShiftJis},
      {"SJIS", LocaleCode::kShiftJis},      {"CP932", LocaleCode::kShiftJis},
      {"WINDOWS-31J", LocaleCode::kShiftJis}, {"EUC-JP", LocaleCode::kEucJp},
      {"EUCJP", LocaleCode::kEucJp},        {"EUC-JP-MS", LocaleCode::kEucJp},
  };
  if (!codeset) return LocaleCode::kOther;
  for (const auto& n : kNames)
    if (strcasecmp(codeset, n.name) == 0) return n.code;
  return LocaleCode::kOther;
}

LocaleCode hostLocaleCode() {
  // -1 means not read yet; kOther is 0, so that result is kept too.
  static int known = -1;
  if (known >= 0) return LocaleCode(known);
  // Stands when newlocale fails, as for a locale the system lacks.
  LocaleCode code = LocaleCode::kOther;
  // A locale object of its own, as setlocale(LC_CTYPE, "") would read the
  // environment, without changing the global locale.
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
    // The name may live in loc, so it is classified before freelocale.
    code = localeCodeOf(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
  }
  known = int(code);
  return code;
}

void useLocaleTextCode() {
  // Under kOther the text stays Shift_JIS although terminalCodeFor gives UTF-8.
  setHostTextCode(hostLocaleCode() == LocaleCode::kUtf8 ? TextCode::kUtf8 : TextCode::kShiftJis);
}
