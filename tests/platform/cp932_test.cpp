#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  uint32_t cp;  // kCp932None for bad bytes
  int taken;
};

// Where CP932 parts from plain Shift_JIS, and the bad forms.
const DecodeCase kDecode[] = {
    {"ascii backslash stays backslash", "\x5C", 0x5C, 1},
    {"ascii tilde stays tilde", "\x7E", 0x7E, 1},
    {"hiragana a", "\x82\xA0", 0x3042, 2},
    {"first half-width katakana", "\xA1", 0xFF61, 1},
    {"last half-width katakana", "\xDF", 0xFF9F, 1},
    {"fullwidth reverse solidus", "\x81\x5F", 0xFF3C, 2},
    {"wave dash is fullwidth tilde", "\x81\x60", 0xFF5E, 2},
    {"minus is fullwidth hyphen-minus", "\x81\x7C", 0xFF0D, 2},
    {"cent is fullwidth cent", "\x81\x91", 0xFFE0, 2},
    {"NEC circled one", "\x87\x40", 0x2460, 2},
    {"NEC-selected IBM kanji", "\xED\x40", 0x7E8A, 2},
    {"IBM small roman one", "\xFA\x40", 0x2170, 2},
    {"last kanji of IBM block", "\xFC\x4B", 0x9ED1, 2},
    {"user-defined area is private use", "\xF0\x40", 0xE000, 2},
    {"bad trail takes only the lead", "\x82\x20", kCp932None, 1},
    {"trail 0x7F is never valid", "\x82\x7F", kCp932None, 1},
    {"lead at end of input", "\x82", kCp932None, 1},
    {"unassigned row", "\x85\x40", kCp932None, 1},
};

TEST(Cp932, LeadRange) {
  for (int b = 0; b < 256; ++b) {
    bool want = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    EXPECT_EQ(want, cp932IsLead((unsigned char)b)) << b;
  }
}

TEST(Cp932, DecodesCharacters) {
  for (const DecodeCase& c : kDecode) {
    uint32_t cp = 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(c.bytes.data());
    int taken = cp932Decode(s, c.bytes.size(), &cp);
    EXPECT_EQ(cp, c.cp) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  uint32_t cp;
  std::string bytes;  // empty: CP932 has no form
};

// Characters CP932 holds twice come out in the form Windows writes.
const EncodeCase kEncode[] = {
    {"nul", 0x00, std::string("\0", 1)},
    {"ascii", 0x41, "A"},
    {"backslash", 0x5C, "\x5C"},
    {"hiragana a", 0x3042, "\x82\xA0"},
    {"half-width katakana", 0xFF71, "\xB1"},
    {"approximately equal: JIS row 2, not NEC row 13", 0x2252, "\x81\xE0"},
    {"because: JIS row 2", 0x2235, "\x81\xE6"},
    {"not sign: JIS row 2", 0xFFE2, "\x81\xCA"},
    {"large roman one: NEC row 13", 0x2160, "\x87\x54"},
    {"small roman one: IBM, not NEC-selected", 0x2170, "\xFA\x40"},
    {"IBM kanji: IBM block, not NEC-selected", 0x7E8A, "\xFA\x5C"},
    {"wave dash has no form", 0x301C, ""},
    {"no-break space has no form", 0xA0, ""},
    {"euro sign has no form", 0x20AC, ""},
    {"yen sign has no form", 0xA5, ""},
    {"beyond the BMP", 0x1F600, ""},
};

TEST(Cp932, EncodesCodePoints) {
  for (const EncodeCase& c : kEncode) {
    uint8_t out[2] = {0xEE, 0xEE};
    int n = cp932Encode(c.cp, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.name;
  }
}

// Every encodable code point decodes back to itself: the tables agree.
TEST(Cp932, EncodeThenDecodeRoundTrips) {
  int encodable = 0;
  for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    uint8_t out[2];
    int n = cp932Encode(cp, out);
    if (n == 0) continue;
    ++encodable;
    uint32_t back = kCp932None;
    ASSERT_EQ(cp932Decode(out, n, &back), n) << std::hex << cp;
    ASSERT_EQ(back, cp) << std::hex << cp;
  }
  // JIS X 0208, the extensions, katakana, ASCII and the private-use area.
  EXPECT_GT(encodable, 9000);
}

// The built-in tables against the host's iconv, asked afresh here.
class Cp932AgainstIconv : public ::testing::Test {
 protected:
  void SetUp() override {
    decoder_ = iconv_open("UTF-32LE", "CP932");
    encoder_ = iconv_open("CP932", "UTF-32LE");
    ASSERT_NE(decoder_, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(encoder_, reinterpret_cast<iconv_t>(-1));
  }
  void TearDown() override {
    iconv_close(decoder_);
    iconv_close(encoder_);
  }
  // iconv's code point for the bytes when they make exactly one BMP
  // character, else kCp932None.
  uint32_t decode(std::string bytes) {
    uint32_t out[2] = {0, 0};
    char* ip = bytes.data();
    char* op = reinterpret_cast<char*>(out);
    size_t il = bytes.size(), ol = sizeof out;
    iconv(decoder_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder_, &ip, &il, &op, &ol) == size_t(-1)) return kCp932None;
    if (il != 0 || ol != sizeof out - 4 || out[0] > 0xFFFF) return kCp932None;
    return out[0];
  }
  // iconv's bytes for cp, empty when it has none.
  std::string encode(uint32_t cp) {
    char out[4];
    char* ip = reinterpret_cast<char*>(&cp);
    char* op = out;
    size_t il = 4, ol = sizeof out;
    iconv(encoder_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(encoder_, &ip, &il, &op, &ol) == size_t(-1)) return "";
    return std::string(out, sizeof out - ol);
  }
  iconv_t decoder_ = reinterpret_cast<iconv_t>(-1);
  iconv_t encoder_ = reinterpret_cast<iconv_t>(-1);
};

TEST_F(Cp932AgainstIconv, EveryByteAndPairDecodesAsIconvSays) {
  for (int b = 0; b < 256; ++b) {
    if (cp932IsLead(uint8_t(b))) continue;
    ASSERT_EQ(cp932DecodeByte(uint8_t(b)), decode(std::string(1, char(b)))) << std::hex << b;
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!cp932IsLead(uint8_t(lead))) continue;
    for (int trail = 0; trail < 256; ++trail) {
      std::string two{char(lead), char(trail)};
      ASSERT_EQ(cp932DecodePair(uint8_t(lead), uint8_t(trail)), decode(two))
          << std::hex << lead << " " << trail;
    }
  }
}

// A code point is encoded as iconv writes it when iconv's bytes read back
// as that code point; a one-way mapping of iconv's has no form here, so
// what goes out always reads back the same.
TEST_F(Cp932AgainstIconv, EveryCodePointEncodesAsIconvSays) {
  int oneWay = 0;
  for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
    std::string theirs = encode(cp);
    if (!theirs.empty() && decode(theirs) != cp) {
      theirs.clear();
      ++oneWay;
    }
    uint8_t out[2];
    int n = cp932Encode(cp, out);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(out), n), theirs) << std::hex << cp;
  }
  RecordProperty("one_way_mappings", oneWay);
}

}  // namespace
