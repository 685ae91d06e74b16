// Side file lines: percent-encoding, and page text back in its own bytes.
#include "companions/moji/sidefiles.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "companions/moji/textcode.h"
#include "platform/cp932.h"

std::string percentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b > 0x20 && b < 0x7F && b != '%') {
      out.push_back(ch);
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

namespace {

std::string toCp932Bytes(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    i += readUtf8(utf8.data() + i, utf8.size() - i, &cp);
    uint8_t b[2];
    int n = cp932Encode(cp, b);
    if (n == 0) out.push_back('?');
    else out.append(reinterpret_cast<char*>(b), n);
  }
  return out;
}

iconv_t openEncoder(const CharsetChoice& cs) {
  iconv_t cd = iconv_open(cs.name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1) && cs.kind == Charset::Iso2022Jp) cd = iconv_open("ISO-2022-JP-2", "UTF-8");
  return cd;
}

// A character iconv cannot write becomes '?' and the rest goes on.
std::string withIconv(const CharsetChoice& cs, const std::string& utf8) {
  iconv_t cd = openEncoder(cs);
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  char* in = const_cast<char*>(utf8.data());
  size_t left = utf8.size();
  char buf[4096];
  while (left > 0) {
    char* op = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &in, &left, &op, &room);
    out.append(buf, op - buf);
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    uint32_t cp;
    size_t skip = readUtf8(in, left, &cp);
    in += skip, left -= skip;
    out.push_back('?');
  }
  char* op = buf;
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &op, &room);  // back to the initial shift state
  out.append(buf, op - buf);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string toPageBytes(const CharsetChoice& cs, const std::string& utf8) {
  switch (cs.kind) {
    case Charset::Cp932: return toCp932Bytes(utf8);
    case Charset::Utf8: case Charset::Utf16Le: case Charset::Utf16Be: return utf8;
    default: return withIconv(cs, utf8);
  }
}

std::string anchorLines(const std::vector<Anchor>& anchors, const CharsetChoice& cs) {
  std::string out;
  for (const Anchor& a : anchors) {
    out += std::to_string(a.row);
    out.push_back(' ');
    out += percentEncode(toPageBytes(cs, a.name));
    out.push_back('\n');
  }
  return out;
}
