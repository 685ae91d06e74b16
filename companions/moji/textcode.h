// Unicode to the CP932 text we write: the character itself where CP932
// has it, else the nearest CP932 form for the common ones (dashes, quotes,
// spaces, accented Latin letters, symbols), else the geta mark. Control
// characters are dropped, so no page can put an ESC into our output.
#pragma once
#include <cstdint>
#include <string>

#include "platform/text_code.h"

// The code of the rendering moji writes; its layout measures and cuts by it.
constexpr TextCode kMojiTextCode = TextCode::kShiftJis;

// Appends the CP932 form of cp to out.
void appendCp932(std::string* out, uint32_t cp);

// Reads one UTF-8 character at s (n >= 1 bytes); returns its length (at
// least 1) and sets *cp (U+FFFD for a bad sequence, which takes one byte).
size_t readUtf8(const char* s, size_t n, uint32_t* cp);

// UTF-8 text as CP932 (for attribute texts: alt, value, title).
std::string toCp932(const std::string& utf8);

// The geta mark, for characters CP932 cannot show.
extern const char kGeta[3];
