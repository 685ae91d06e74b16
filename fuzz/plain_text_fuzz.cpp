// moji's plain-text mode: the set chosen for any bytes and any declared
// label, and the conversion (into Shift_JIS, or UTF-8 by the label byte's
// high bit) in two pieces cut anywhere gives what the whole does (a
// character split between two reads comes out whole).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companions/moji/plain_text.h"

namespace {

const char* const kLabels[] = {"", "utf-8", "euc-jp", "iso-2022-jp", "shift_jis", "utf-16le",
                               "utf-16be", "iso-8859-1", "x-nonsense"};

std::string convert(const CharsetChoice& cs, OutputCode output, const char* data, size_t len, size_t cut) {
  TextConverter c;
  std::string out;
  if (!c.open(cs, output)) return out;
  c.convert(data, cut, false, &out);
  c.convert(data + cut, len - cut, true, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 2) return 0;
  const char* label = kLabels[bytes[0] % (sizeof kLabels / sizeof kLabels[0])];
  const char* data = reinterpret_cast<const char*>(bytes + 2);
  size_t len = size - 2;
  size_t cut = len ? bytes[1] % (len + 1) : 0;
  OutputCode output = bytes[0] & 0x80 ? OutputCode::Utf8 : OutputCode::ShiftJis;
  CharsetChoice cs = chooseTextCharset(data, len, label);
  if (cs.kind == (output == OutputCode::Utf8 ? Charset::Utf8 : Charset::Cp932)) return 0;  // paged as it is
  if (convert(cs, output, data, len, len) != convert(cs, output, data, len, cut)) abort();
  return 0;
}
