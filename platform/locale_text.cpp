// The locale's code for text written out, and the iconv loop that gives it.
#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "platform/file.h"
#include "platform/locale_code.h"
#include "platform/text_code.h"
#include "platform/textstream.h"

namespace {

// The names glibc and others give the code set of C and POSIX.
constexpr const char* kAsciiSets[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};

// iconv's name of the text code.
const char* textCodeName(TextCode code) {
  switch (code) {
    case TextCode::kShiftJis: return "CP932";
    case TextCode::kUtf8: return "UTF-8";
  }
  return "CP932";
}

// A locale whose code is the text code's own takes its bytes as they are.
bool sameCode(LocaleCode locale, TextCode text) {
  switch (text) {
    case TextCode::kShiftJis: return locale == LocaleCode::kShiftJis;
    case TextCode::kUtf8: return locale == LocaleCode::kUtf8;
  }
  return false;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converted text gathers here before each write.
constexpr size_t kOutBlock = 4096;

bool writeAll(int fd, const char* bytes, size_t count) {
  return count == 0 || hostWrite(fd, bytes, count) == long(count);
}

// Converts [in, in + n) into out; returns how many bytes at the end are
// the start of a character still to come (to be held).
size_t convert(LocaleWriter* w, const char* in, size_t n, bool* ok) {
  auto cd = static_cast<iconv_t>(w->converter);
  char out[kOutBlock];
  char* src = const_cast<char*>(in);
  size_t left = n;
  while (left > 0) {
    char* dst = out;
    size_t room = sizeof out;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    int error = rc == size_t(-1) ? errno : 0;
    *ok = writeAll(w->fd, out, size_t(dst - out)) && *ok;
    if (error == EINVAL) return left;  // a character the next write ends
    if (error != 0 && error != E2BIG && error != EILSEQ) return 0;  // iconv gave up
    if (error == EILSEQ) {
      // No character, or one the locale's set lacks: a "?" stands for it.
      size_t skip = textCharLength(hostTextCode(), src, left);
      *ok = writeAll(w->fd, "?", 1) && *ok;
      src += skip;
      left -= skip;
    }
  }
  return 0;
}

}  // namespace

const char* localeOutputCode() {
  static char name[64];
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (!loc) return nullptr;  // an unknown locale is C
  const char* set = nl_langinfo_l(CODESET, loc);
  strncpy(name, set ? set : "", sizeof name - 1);
  name[sizeof name - 1] = '\0';
  freelocale(loc);
  bool ascii = name[0] == '\0';
  for (const char* a : kAsciiSets) ascii = ascii || strcasecmp(name, a) == 0;
  if (ascii || sameCode(localeCodeOf(name), hostTextCode())) return nullptr;
  return name;
}

int openLocaleWriter(LocaleWriter* w, int fd) {
  *w = LocaleWriter{nullptr, fd, {}, 0};
  const char* to = localeOutputCode();
  if (!to) return 0;
  iconv_t cd = iconv_open(to, textCodeName(hostTextCode()));
  if (cd == kNoConverter) return -1;
  w->converter = cd;
  return 0;
}

bool localeWrite(LocaleWriter* w, const char* bytes, size_t count) {
  if (!w->converter) return writeAll(w->fd, bytes, count);
  bool ok = true;
  // A held start goes first, with as much after it as makes its character.
  while (w->heldLength > 0 && count > 0) {
    w->held[w->heldLength++] = *bytes++;
    --count;
    size_t kept = convert(w, w->held, w->heldLength, &ok);
    if (kept == 0 || kept >= sizeof w->held) {
      w->heldLength = 0;
      break;
    }
    memmove(w->held, w->held + w->heldLength - kept, kept);
    w->heldLength = kept;
  }
  size_t kept = convert(w, bytes, count, &ok);
  if (kept > 0 && kept < sizeof w->held) {
    memcpy(w->held, bytes + count - kept, kept);
    w->heldLength = kept;
  }
  return ok;
}

bool closeLocaleWriter(LocaleWriter* w) {
  bool ok = w->heldLength == 0 || writeAll(w->fd, "?", 1);
  if (w->converter) iconv_close(static_cast<iconv_t>(w->converter));
  *w = LocaleWriter{nullptr, w->fd, {}, 0};
  return ok;
}

namespace {

// The standard streams' writers, for the whole run (they hold a character
// cut between two flushes).
LocaleWriter gOut, gErr;

bool writeRedirected(int fd, const char* bytes, size_t count) {
  LocaleWriter* w = fd == 1 ? &gOut : fd == 2 ? &gErr : nullptr;
  return w ? localeWrite(w, bytes, count) : writeAll(fd, bytes, count);
}

}  // namespace

void installLocaleOutput() {
  if (!localeOutputCode()) return;
  if (openLocaleWriter(&gOut, 1) != 0 || openLocaleWriter(&gErr, 2) != 0) return;
  setRedirectFilter(writeRedirected);
}

namespace {

void writeToTerminal(int fd, const char* bytes, size_t count) { writeRedirected(fd, bytes, count); }

}  // namespace

void installLocaleStreams() {
  if (!localeOutputCode()) return;
  if (openLocaleWriter(&gOut, 1) != 0 || openLocaleWriter(&gErr, 2) != 0) return;
  setRedirectFilter(writeRedirected);
  setConsoleFilter(writeToTerminal);
}
