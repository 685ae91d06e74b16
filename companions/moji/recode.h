// The one iconv loop of moji's conversions (the page to UTF-8, the text
// mode's pieces, side-file texts back into the page's set, the rendering
// into another output code): where the converter stops at a sequence it
// cannot take, a mark goes out and the conversion goes on after it.
#pragma once
#include <iconv.h>

#include <cstddef>
#include <string>

struct Recoding {
  const char* mark;  // what an unreadable sequence becomes
  // The bytes of input such a sequence takes; null: one byte.
  size_t (*badLength)(const char* in, size_t left) = nullptr;
  // A character cut off at the end is left for the next piece instead of
  // being marked.
  bool keepCut = false;
  // The converter's shift state is closed at the end (ISO-2022-JP ends
  // back in ASCII); a piece the next one continues keeps it open.
  bool closeState = true;
  // The converted bytes go through this on their way out (whole
  // characters: iconv never splits one); null: appended as they are.
  void (*clean)(const char* bytes, size_t n, std::string* out) = nullptr;
};

// Converts data[0, len) with cd, appending to out; returns how many bytes
// at the end were left unconverted (a cut character, with keepCut).
size_t recode(iconv_t cd, const char* data, size_t len, const Recoding& how, std::string* out);
