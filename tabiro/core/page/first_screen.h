// A large document's first screen before its whole preparation: a prefix
// of the file, cut where its rows cannot differ from the whole one's
// first rows, prepared first. A marked page is cut just before a tag (the
// link numbers are the link extractor's, marked in the page, so they are
// the same in both); a text in another set just after a line end, at
// least as far as the converter looks to choose the text's set.
#pragma once

#include <cstdint>

#include "protocol/moji_options.h"

// Pages up to this size are laid out whole at once: the whole layout is
// then quick (about 25 ms at 100 KB) and a second pass would only add.
inline constexpr int64_t kFirstScreenPageBytes = 256 * 1024;
// The prefix: enough markup for several screens of a dense page, laid out
// in a few milliseconds.
inline constexpr int64_t kFirstScreenBytes = 64 * 1024;
// How far past kFirstScreenBytes a tag's '<' is looked for; none there
// (one long text or a page the cut cannot read): no prefix.
inline constexpr int64_t kTagSearchBytes = 16 * 1024;

// Texts up to this size are converted whole at once: about 30 ms, where
// the prefix alone (its megabyte, the set chosen on it) takes 14 ms, so
// a second pass would add more than the first screen gains.
inline constexpr int64_t kWholeTextBytes = 4L << 20;
// A text's prefix is no shorter than what the converter chooses the set
// on, so the prefix is read in the whole text's set (a shorter one could
// read as another and show a first screen the whole would change).
inline constexpr int64_t kTextPrefixBytes = kMojiTextChoiceBytes;
// How far past kTextPrefixBytes a line end is looked for; none there (a
// text of long lines): no prefix.
inline constexpr int64_t kLineEndSearchBytes = 64 * 1024;

// Writes to prefixPath the start of the marked page at page, cut before
// the first '<' at kFirstScreenBytes or later, when the page is over
// kFirstScreenPageBytes. False (nothing left at prefixPath) for a smaller
// page, one with no tag in reach, a NUL byte before the cut (a page in a
// two-byte code, where '<' is no tag's start) or a file that cannot be
// read or written.
bool writePagePrefix(const char* page, const char* prefixPath);
// Writes to prefixPath the start of the text at text, cut after the first
// line end (LF) that leaves kTextPrefixBytes or more, when the text is
// over kWholeTextBytes: in EUC-JP, Shift_JIS, UTF-8, ISO-2022-JP and the
// one-byte sets an LF byte is always a whole character. False (nothing
// left at prefixPath) for a smaller text, one with no line end in reach,
// one whose code units may be wider than a byte (a NUL byte before the
// cut, a UTF-16 byte-order mark, a declared set of UTF-16 or UTF-32:
// there an LF byte may be half a unit) or a file that cannot be read or
// written. declared: the text's declared set, or null.
bool writeTextPrefix(const char* text, const char* declared, const char* prefixPath);
