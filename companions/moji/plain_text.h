// moji's plain-text mode (/T): a text in any character set as Shift_JIS,
// or UTF-8 under /O2, for the browser's pager. The set comes from the
// declared charset (/C), a byte-order mark or the bytes (charset.h); a
// text already in the output code is left alone (exit status
// kTextInOutputCode, nothing written). Otherwise the text is converted
// line ends and all: C0 control bytes stay as they are (the pager shows
// them); in Shift_JIS, C1 controls and characters CP932 has no form for
// become the nearest form or the geta mark; in UTF-8 every character
// stays, C1 controls and bytes that are none becoming U+FFFD.
#pragma once
#include <cstddef>
#include <string>

#include "companions/moji/charset.h"
#include "companions/moji/options.h"
#include "protocol/moji_options.h"

// How much of the text the choice of the set looks at.
inline constexpr size_t kTextChoiceBytes = size_t(kMojiTextChoiceBytes);

// Converts bytes in the set to CP932 piece by piece: a character cut at
// the end of one piece is finished by the next.
class TextConverter {
 public:
  // False when there is no converter for the set.
  bool open(const CharsetChoice& cs, OutputCode output = OutputCode::ShiftJis);
  ~TextConverter();
  // Appends the output form of the bytes to out; last ends the text (a
  // character left unfinished then becomes the geta mark, or U+FFFD).
  void convert(const char* data, size_t len, bool last, std::string* out);

 private:
  void fromUtf8(const char* data, size_t len, bool last, std::string* out);
  void* cd_ = nullptr;  // iconv to UTF-8 for the sets other than UTF-8
  std::string carry_;   // bytes of a character cut at a piece's end
  std::string utf8_;    // the iconv output of one piece
  size_t skip_ = 0;     // bytes of the byte-order mark still to drop
  bool utf8Out_ = false;  // UTF-8 out (/O2), else CP932
};

// The program's plain-text mode: writes kTextRenderingName beside the
// input and returns 0, or kTextInOutputCode, or 1 with a message.
int runPlainText(const MojiOptions& options);
