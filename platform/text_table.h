// A program's own texts: written in its source as readable UTF-8 rows of
// one table, handed out in the host's text code: the Shift_JIS (CP932) the
// old system printed, or UTF-8 as written under a UTF-8 locale. Each table
// is converted once, on first use, into room it holds itself, so a text
// can be had with no heap (some of them say "not enough memory").
#pragma once
#include <cstddef>
#include <iterator>
#include <string>

#include "platform/text_code.h"

struct TextRow {
  int number;
  const char* utf8;
};

// Converts UTF-8 text to CP932 into out (size bytes, always terminated);
// a character CP932 cannot write becomes "?". Returns the bytes written.
size_t utf8ToCp932(const char* utf8, char* out, size_t size);

// UTF-8 text in the host's code into out (size bytes, always terminated):
// utf8ToCp932, or a copy cut between characters under UTF-8. Returns the
// bytes written.
size_t utf8ToHostText(const char* utf8, char* out, size_t size);

// Shift_JIS (CP932) text, as the definition file holds it, in the host's
// code into out (size bytes, always terminated): a copy cut between
// characters under Shift_JIS, else UTF-8 with "?" for a byte CP932 gives
// no character. Returns the bytes written.
size_t cp932ToHostText(const char* sjis, char* out, size_t size);

// Room for the host forms of the rows and their terminators: no
// character takes more bytes in CP932 than in UTF-8.
constexpr size_t textTableBytes(const TextRow* rows, size_t count) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) n += std::char_traits<char>::length(rows[i].utf8) + 1;
  return n;
}

// Writes the host form of every row into bytes and points texts[i] at
// that of rows[i].
void encodeTextRows(const TextRow* rows, size_t count, char* bytes, const char** texts);

// The converted text of the row with this number; "" when no row has it.
const char* findTextRow(const TextRow* rows, size_t count, const char* const* texts,
                        int number);

// The converted table of Rows (a constexpr array of TextRow). Made a
// function-local static by its user, so the conversion runs on first use
// (after the program's main chose its text code); a test that changes the
// code gets the table converted again.
template <const auto& Rows>
struct HostTexts {
  static constexpr size_t kCount = std::size(Rows);
  mutable TextCode code;
  mutable const char* texts[kCount];
  mutable char bytes[textTableBytes(Rows, kCount)];

  HostTexts() : code(hostTextCode()) { encodeTextRows(Rows, kCount, bytes, texts); }
  const char* operator()(int number) const {
    if (code != hostTextCode()) {
      code = hostTextCode();
      encodeTextRows(Rows, kCount, bytes, texts);
    }
    return findTextRow(Rows, kCount, texts, number);
  }
};
