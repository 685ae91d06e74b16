// A bound on how deep the page's elements nest. The parser and the tree
// walk both use memory and stack in proportion to the depth, and a page of
// a hundred thousand nested div tags would exhaust them; tags past the
// bound are left out (their text stays), so the page still reads.
#pragma once
#include <cstddef>
#include <string>

// Deep enough for any real page (tables in tables, lists in lists).
constexpr size_t kMaxNesting = 256;

// Drops the start tags (and their end tags) that would open an element
// deeper than maxDepth. Returns how many start tags were dropped.
size_t boundNesting(std::string* html, size_t maxDepth = kMaxNesting);
