// netgrab's side of the table: the value checks both programs rely on,
// the rows themselves (a name given twice would hide a field), and the
// writer's one-line rule.
#include "protocol/netgrab_order.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <string>

#include "platform/textstream.h"
#include "support/scratch_dir.h"

TEST(NetgrabOrder, ValueChecks) {
  // A SHA-256 digest is 32 bytes, which base64 writes as 43 digits and one '='. The short row
  // below cuts at 50, keeping the 8 characters of "sha256//" and 42 digits, then puts the '=' back
  // so that only the digit count is wrong.
  const char* kPin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  // The values are std::string so that those built from kPin outlive the table's set-up; each
  // check still gets a plain C string.
  struct { bool (*check)(const char*); std::string value; bool ok; } cases[] = {
      {netgrabPortOk, "1", true},          {netgrabPortOk, "65535", true},
      {netgrabPortOk, "0", false},         {netgrabPortOk, "65536", false},
      {netgrabPortOk, "80x", false},       {netgrabPortOk, "", false},
      {netgrabMethodOk, "GET", true},      {netgrabMethodOk, "post", true},
      {netgrabMethodOk, "PUT", false},     {netgrabMethodOk, "POSTS", false},
      {netgrabLoginSchemeOk, "basic", true}, {netgrabLoginSchemeOk, "Digest", true},
      {netgrabLoginSchemeOk, "NTLM", false}, {netgrabLoginSchemeOk, "", false},
      {netgrabPinnedKeyOk, kPin, true},
      {netgrabPinnedKeyOk, std::string(kPin).substr(0, 50) + "=", false},  // a digit short
      {netgrabPinnedKeyOk, std::string(kPin) + "A", false},
      {netgrabPinnedKeyOk, "sha1//AAAAAAAAAAAAAAAAAAAAAAAAAAA=", false},
      {netgrabPinnedKeyOk, "sha256//AAAAAAAAAAAAAAAAAAAAAA-AAAAAAAAAAAAAAAAAAAA=", false},
      {netgrabPinnedKeyOk, "sha256//", false},
      {netgrabHeaderValueOk, "multipart/form-data; boundary=--x", true},
      {netgrabHeaderValueOk, "a\tb", true},
      {netgrabHeaderValueOk, "a/b\rX-Evil: 1", false},
      {netgrabHeaderValueOk, "a\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.value.c_str()), c.ok) << c.value;
}

TEST(NetgrabOrder, EachNameOnceAndTheRequiredThree) {
  std::string required;
  for (const NetgrabFieldRow& a : kNetgrabFields) {
    EXPECT_STRNE(a.help, "") << a.name;
    if (a.required) required += std::string(a.name) + " ";
    for (const NetgrabFieldRow& b : kNetgrabFields) {
      // Rows are told apart by address, so a row skips only itself. Names that differ just in case
      // count as the same name.
      if (&a != &b) { EXPECT_NE(strcasecmp(a.name, b.name), 0) << a.name; }
    }
  }
  // The names are gathered in table order, so moving a required row fails here as well as adding
  // or dropping one.
  EXPECT_EQ(required, "URI Response-Entity-Body Response-Header ");
  // A status added to the table must give false here unless this list is extended too.
  for (int s = 0; s < kNetgrabStatusCount; ++s)
    EXPECT_EQ(netgrabGaveResponse(s), s == 0 || s == 1 || s == 8) << s;
}

TEST(NetgrabOrder, WriterKeepsEachValueOnOneLine) {
  ScratchDir dir;
  std::string path = dir.at("order");
  TextStream* out = textOpen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(writeNetgrabField(out, kNetgrabUri, "http://h/a b"), 0);
  // Written as it is, this value would start a second field line. A refused value must leave
  // nothing behind, not even its field name, as the final comparison shows.
  EXPECT_EQ(writeNetgrabField(out, kNetgrabProxy, "p\nResponse-Entity-Body: /etc/x"), -1);
  EXPECT_EQ(writeNetgrabField(out, kNetgrabProxy, "p\r"), -1);
  // 1Ah is the end-of-file mark of DOS text.
  EXPECT_EQ(writeNetgrabField(out, kNetgrabProxy, "p\x1A"), -1);
  EXPECT_EQ(writeNetgrabField(out, kNetgrabLoginScheme, kNetgrabDigest), 0);
  ASSERT_EQ(textClose(out), 0);
  EXPECT_EQ(dir.read("order"), "URI: http://h/a b\r\nLogin-Scheme: Digest\r\n");
}
