// A large page's first screen before its whole layout: the marked page's
// prefix, cut just before a tag, which the converter lays out first (its
// rows are the whole rendering's first ones; the link numbers are the
// link extractor's, marked in the page, so they are the same in both).
#pragma once

#include <cstdint>

// Pages up to this size are laid out whole at once: the whole layout is
// then quick (about 25 ms at 100 KB) and a second pass would only add.
inline constexpr int64_t kFirstScreenPageBytes = 256 * 1024;
// The prefix: enough markup for several screens of a dense page, laid out
// in a few milliseconds.
inline constexpr int64_t kFirstScreenBytes = 64 * 1024;
// How far past kFirstScreenBytes a tag's '<' is looked for; none there
// (one long text or a page the cut cannot read): no prefix.
inline constexpr int64_t kTagSearchBytes = 16 * 1024;

// Writes to prefixPath the start of the marked page at page, cut before
// the first '<' at kFirstScreenBytes or later, when the page is over
// kFirstScreenPageBytes. False (nothing left at prefixPath) for a smaller
// page, one with no tag in reach, a NUL byte before the cut (a page in a
// two-byte code, where '<' is no tag's start) or a file that cannot be
// read or written.
bool writePagePrefix(const char* page, const char* prefixPath);
