// Web character sets through iconv, one character at a time, so that a
// character the set lacks becomes a reference instead of ending the text.
#include "platform/web_charset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <strings.h>

#include "platform/text_builder.h"
#include "platform/utf8.h"

namespace {

constexpr size_t kLabelMax = 40;  // longer than any charset name

// Labels that name CP932 in practice: pages that say Shift_JIS use its
// extensions (circled digits, NEC and IBM rows).
constexpr const char* kCp932Labels[] = {"shift_jis", "shift-jis", "sjis", "x-sjis",
                                        "ms_kanji", "windows-31j", "cp932", "csshiftjis"};

bool isCp932Label(const char* label) {
  for (const char* name : kCp932Labels)
    if (strcasecmp(label, name) == 0) return true;
  return false;
}

// One character through the converter; false when the set lacks it.
bool convertOne(iconv_t cd, const char* utf8, size_t n, TextBuilder* o) {
  char buffer[16];
  char* in = const_cast<char*>(utf8);
  size_t inLeft = n;
  char* outp = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &outp, &outLeft) == size_t(-1)) return false;
  // A stateful set (ISO-2022-JP) goes back to its initial state after each.
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  builderPut(o, buffer, sizeof buffer - outLeft);
  return true;
}

void putReference(uint32_t cp, TextBuilder* o) {
  char reference[16];
  int n = snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(cp));
  builderPut(o, reference, size_t(n));
}

}  // namespace

const char* hostWebCharset(const char* label) {
  static char name[kLabelMax + 1];
  if (!label || !*label || strlen(label) > kLabelMax) return nullptr;
  snprintf(name, sizeof name, "%s", isCp932Label(label) ? "CP932" : label);
  iconv_t cd = iconv_open(name, "UTF-8");
  if (cd == iconv_t(-1)) return nullptr;
  iconv_close(cd);
  return name;
}

int hostEncodeFromUtf8(const char* charset, const char* text, size_t length, char** out,
                       size_t* outLength) {
  const char* name = hostWebCharset(charset);
  if (!name) return -1;
  iconv_t cd = iconv_open(name, "UTF-8");
  if (cd == iconv_t(-1)) return -1;
  TextBuilder o;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    uint32_t cp = 0;
    size_t n = utf8Decode(s + i, length - i, &cp);
    if (n == 0) {
      builderPutByte(&o, '?');
      i += utf8BadLength(s + i, length - i);
      continue;
    }
    if (!convertOne(cd, text + i, n, &o)) putReference(cp, &o);
    i += n;
  }
  iconv_close(cd);
  size_t converted = o.length;
  char* bytes = builderTake(&o);
  if (!bytes) return -1;
  *out = bytes;
  *outLength = converted;
  return 0;
}
