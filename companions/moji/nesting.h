// A bound on how deep the page's elements nest. The parser and the tree
// walk both use memory and stack in proportion to the depth, and a page of
// a hundred thousand nested div tags would exhaust them; tags past the
// bound are left out (their text stays), so the page still reads.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Deep enough for any real page (tables in tables, lists in lists).
constexpr size_t kMaxNesting = 256;

// Drops the start tags (and their end tags) that would open an element
// deeper than maxDepth. Returns how many start tags were dropped.
size_t boundNesting(std::string* html, size_t maxDepth = kMaxNesting);

// The same bound read one '<' at a time, for a scan of the page that does
// other work at the same places (the link marks): it looks at the '<'s
// from resumeAt() on, skipping comments, tags and the text of SCRIPT,
// STYLE and the like as the parser will.
class NestingBound {
 public:
  NestingBound(const char* begin, const char* end, size_t maxDepth = kMaxNesting)
      : next_(begin), end_(end), max_(maxDepth) {}
  // Looks at the '<' at p (p >= resumeAt()): the bytes from p to leave out
  // (a dropped tag), or 0.
  size_t at(const char* p);
  // Where the bound's next '<' lies at the earliest.
  const char* resumeAt() const { return next_; }
  size_t dropped() const { return dropped_; }

 private:
  struct Tag {
    bool end = false;
    bool selfClosing = false;
    std::string name;   // lower case
    size_t length = 0;  // bytes from '<' through '>'
  };
  static bool readTag(const char* s, const char* end, Tag* t);
  bool dropEnd(const std::string& name);
  void noteDrop(const std::string& name);

  const char* next_;
  const char* end_;
  size_t max_;
  size_t depth_ = 0, dropped_ = 0;
  std::vector<std::pair<std::string, size_t>> pending_;  // end tags still to drop
  Tag tag_;
};
