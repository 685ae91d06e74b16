// Writes the CP932 tables as C++ constant data, asking the build host's
// iconv about every single byte and every lead+trail pair. Run by the
// build, so the programs start with the tables in place and never call
// iconv. Encoding is the reverse of the decode table; where CP932 holds a
// character twice (NEC row 13 and the IBM extensions), iconv says which
// form it writes.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

#include "platform/cp932.h"
#include "platform/cp932_layout.h"

namespace {

struct Tables {
  uint16_t single[256];
  uint16_t pair[kCp932LeadRows][kCp932TrailCount];
  uint16_t encode[65536];  // 0 = none (U+0000 is handled apart)
};

Tables g;  // 170 KB: too big for the stack

// One conversion of a short byte string; the code point it gives when it
// gives exactly one in the BMP, else kCp932NoChar.
uint16_t decodeWith(iconv_t cd, const char* in, size_t len) {
  uint32_t out[2] = {0, 0};
  char* ip = const_cast<char*>(in);
  char* op = reinterpret_cast<char*>(out);
  size_t il = len, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return kCp932NoChar;
  if (il != 0 || ol != sizeof out - 4 || out[0] > 0xFFFF) return kCp932NoChar;
  return static_cast<uint16_t>(out[0]);
}

// The bytes iconv writes for cp (packed as lead<<8|trail, or the byte).
uint16_t encodeWith(iconv_t cd, uint32_t cp) {
  unsigned char out[4];
  char* ip = reinterpret_cast<char*>(&cp);
  char* op = reinterpret_cast<char*>(out);
  size_t il = 4, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0;
  size_t n = sizeof out - ol;
  if (n == 1) return out[0];
  if (n == 2) return static_cast<uint16_t>(out[0] << 8 | out[1]);
  return 0;
}

void fillDecode(iconv_t cd) {
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    bool lead = cp932IsLead(static_cast<uint8_t>(b));
    g.single[b] = b < 0x80 ? b : lead ? kCp932NoChar : decodeWith(cd, &c, 1);
  }
  for (int l = 0x81; l <= 0xFC; ++l) {
    if (!cp932IsLead(static_cast<uint8_t>(l))) continue;
    for (int r = kCp932FirstTrail; r <= kCp932LastTrail; ++r) {
      char two[2] = {static_cast<char>(l), static_cast<char>(r)};
      uint16_t cp = r == 0x7F ? kCp932NoChar : decodeWith(cd, two, 2);
      g.pair[cp932LeadRow(uint8_t(l))][r - kCp932FirstTrail] = cp;
    }
  }
}

// Reverse of the decode table; a code point reached twice asks iconv.
void fillEncode(iconv_t back) {
  for (int c = 0; c < 0x80; ++c) g.encode[c] = static_cast<uint16_t>(c);
  for (int b = 0x80; b < 256; ++b)
    if (g.single[b] != kCp932NoChar && g.encode[g.single[b]] == 0) g.encode[g.single[b]] = b;
  for (int l = 0x81; l <= 0xFC; ++l) {
    if (!cp932IsLead(static_cast<uint8_t>(l))) continue;
    for (int r = kCp932FirstTrail; r <= kCp932LastTrail; ++r) {
      uint16_t cp = g.pair[cp932LeadRow(uint8_t(l))][r - kCp932FirstTrail];
      if (cp == kCp932NoChar) continue;
      uint16_t code = static_cast<uint16_t>(l << 8 | r);
      if (g.encode[cp] == 0) {
        g.encode[cp] = code;
      } else if (g.encode[cp] != code) {
        uint16_t chosen = encodeWith(back, cp);
        if (chosen != 0) g.encode[cp] = chosen;
      }
    }
  }
}

constexpr int kPerLine = 16;

void writeValues(FILE* out, const uint16_t* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    std::fprintf(out, "0x%X,%s", unsigned(v[i]), (i + 1) % kPerLine == 0 ? "\n" : "");
}

void writeArray(FILE* out, const char* decl, const uint16_t* v, size_t n) {
  std::fprintf(out, "%s = {\n", decl);
  writeValues(out, v, n);
  std::fprintf(out, "};\n");
}

// A table of rows, each in its own braces.
void writeRows(FILE* out, const char* decl, const uint16_t* v, size_t rows, size_t width) {
  std::fprintf(out, "%s = {\n", decl);
  for (size_t r = 0; r < rows; ++r) {
    std::fprintf(out, "{");
    writeValues(out, v + r * width, width);
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp932_tables OUTPUT\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  iconv_t back = iconv_open("CP932", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1) || back == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "cp932_tables: this host's iconv has no CP932 converter\n");
    return 1;
  }
  fillDecode(cd);
  fillEncode(back);
  iconv_close(cd);
  iconv_close(back);
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by platform/cp932_tables/generate.cpp from iconv.\n");
  writeArray(out, "constexpr uint16_t kSingle[256]", g.single, 256);
  writeRows(out, "constexpr uint16_t kPair[kCp932LeadRows][kCp932TrailCount]", &g.pair[0][0],
            kCp932LeadRows, kCp932TrailCount);
  writeArray(out, "constexpr uint16_t kEncode[65536]", g.encode, 65536);
  return std::fclose(out) == 0 ? 0 : 1;
}
