// Link marks. The link extractor writes "#12&gt;" in front of every A,
// FRAME, IFRAME and AREA tag that carries a link and "[3]" in front of every such IMG
// tag. The parser may drop that text (inside a frameset) or move it (out
// of a table), so before parsing each mark is replaced by a placeholder of
// private-use characters that no page may keep; the renderer turns a
// placeholder back into the mark the first time it meets it, and an element
// whose mark text the parser dropped still shows its mark once, through its
// offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "companions/moji/nesting.h"

enum class MarkKind : uint8_t { Link, Image };

struct MarkAt {
  uint32_t number;
  MarkKind kind;
  size_t tagOffset;  // offset of the tag's '<' in the rewritten page
};

// Copies the UTF-8 page, putting a placeholder where each mark stood and
// listing the marks in page order. The mark of a META (a refresh) or an
// IFRAME leaves no placeholder: the renderer finds it through the tag's
// offset. Tags
// that would nest deeper than maxDepth are left out on the way, as
// boundNesting leaves them out.
void placeMarks(const std::string& in, std::string* out, std::vector<MarkAt>* marks,
                size_t maxDepth = kMaxNesting);

// The mark whose tag starts at offset, or null. next, when given, is
// where the look-up after the last one found starts: a walk in page order
// finds each mark there without a search (it then moves on past it).
const MarkAt* markAtTag(const std::vector<MarkAt>& marks, size_t offset, size_t* next = nullptr);

// A placeholder at s (n bytes available): its length, else 0.
size_t readPlaceholder(const char* s, size_t n, MarkKind* kind, uint32_t* number);

// The visible form of a mark: "#12>" or "[3]".
std::string markText(MarkKind kind, uint32_t number);


// Which marks have been shown; each is shown once. The extractor's
// numbers count up from 0 in page order, so the walk meets them close to
// the ones before and a bit each holds them; a number far past those (a
// page's own "#999999999&gt;" before a tag the extractor left unmarked)
// is kept on its own, not given a bit of every number below it.
struct MarkLedger {
  static constexpr size_t kDenseReach = 4096;  // numbers past the bits that still grow them
  std::vector<bool> shown;
  std::unordered_set<uint32_t> farOnes;
  // True the first time a number is taken.
  bool take(uint32_t number);
  bool has(uint32_t number) const;
};
