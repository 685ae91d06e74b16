// The environment; the host supplies the command processor DOS always had.
#include "platform/env.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/euc_jp.h"
#include "platform/locale_code.h"
#include "platform/paths.h"
#include "platform/text_code.h"
#include "platform/utf8.h"

// Reads COMSPEC, HOME and the locale from the environment and builds file names. hostSaveName
// expands a leading "~/", asks hostLocaleIsShiftJis which encoding names take, then lets one of
// two append helpers add the rest. Both helpers advance the same running length and refuse text
// that leaves no room for the final NUL.
const char* hostGetEnv(const char* name) { return name ? getenv(name) : nullptr; }

namespace {

bool endsWith(const char* s, const char* end) {
  size_t n = strlen(s), m = strlen(end);
  return n >= m && strcmp(s + n - m, end) == 0;
}

}  // namespace

bool termHasColours(const char* term) {
  if (!term || !*term || strcmp(term, "dumb") == 0) return false;
  if (strncmp(term, "vt", 2) == 0) return false;
  return !endsWith(term, "-m") && !endsWith(term, "-mono");
}

bool hostColoursAllowed() {
  const char* noColour = getenv("NO_COLOR");
  return !(noColour && *noColour) && termHasColours(getenv("TERM"));
}

const char* hostComspec() {
  // Static, so the returned pointer outlives the call; a later call writes the same buffer again.
  static char path[PATH_MAX];
  const char* value = getenv("COMSPEC");
  if (value && *value) return value;
  snprintf(path, sizeof path, "%stbcmd", hostProgramDir());
  return path;
}

bool hostLocaleIsShiftJis() { return hostLocaleCode() == LocaleCode::kShiftJis; }

namespace {

// Appends the UTF-8 form of the Shift_JIS text; a byte CP932 does not
// know stays as it is. False when out is full.
bool appendUtf8(const char* sjis, char* out, size_t size, size_t* used) {
  const auto* s = reinterpret_cast<const uint8_t*>(sjis);
  size_t n = strlen(sjis);
  for (size_t i = 0; i < n;) {
    uint32_t cp;
    size_t take = textDecodeChar(hostTextCode(), s + i, n - i, &cp);
    char bytes[4];
    int length = cp == kTextNoChar ? 1 : utf8Encode(cp, bytes);
    if (cp == kTextNoChar) bytes[0] = char(s[i]);
    if (*used + size_t(length) >= size) return false;
    memcpy(out + *used, bytes, size_t(length));
    *used += size_t(length);
    i += size_t(take);
  }
  out[*used] = '\0';
  return true;
}

// Appends the EUC-JP form of the Shift_JIS text, for an EUC-JP locale's
// file names; a character EUC-JP lacks (CP932's own rows) stays as it is,
// as appendUtf8 keeps a byte it cannot read. False when out is full.
bool appendEucJp(const char* sjis, char* out, size_t size, size_t* used) {
  const auto* s = reinterpret_cast<const uint8_t*>(sjis);
  size_t n = strlen(sjis);
  for (size_t i = 0; i < n;) {
    size_t take = textCharLength(TextCode::kShiftJis, sjis + i, n - i);
    if (take == 0) take = 1;
    uint8_t bytes[2];
    size_t length = sjisToEucJp(s + i, take, bytes);
    const uint8_t* from = length ? bytes : s + i;
    if (!length) length = take;
    if (*used + length >= size) return false;
    memcpy(out + *used, from, length);
    *used += length;
    i += take;
  }
  out[*used] = '\0';
  return true;
}

bool appendBytes(const char* text, char* out, size_t size, size_t* used) {
  size_t n = strlen(text);
  if (*used + n >= size) return false;
  memcpy(out + *used, text, n + 1);
  *used += n;
  return true;
}

}  // namespace

int hostSaveName(const char* typed, char* out, size_t size) {
  if (!typed || size == 0) return -1;
  size_t used = 0;
  out[0] = '\0';
  if (typed[0] == '~' && typed[1] == '/') {
    const char* home = getenv("HOME");
    if (!home || !*home || !appendBytes(home, out, size, &used)) return -1;
    typed += 1;  // the "/" stays
  }
  const LocaleCode locale = hostLocaleCode();
  bool fits = locale == LocaleCode::kShiftJis ? appendBytes(typed, out, size, &used)
              : locale == LocaleCode::kEucJp && hostTextCode() == TextCode::kShiftJis
                  ? appendEucJp(typed, out, size, &used)
                  : appendUtf8(typed, out, size, &used);
  return fits ? 0 : -1;
}
