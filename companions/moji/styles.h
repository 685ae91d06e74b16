// Screen attributes while a page is laid out (/S): a run of one kind (a
// link, a heading, emphasis, a field; protocol/moji_side_files.h) is
// framed in the line by control bytes, which no text of the layout keeps
// and which take no column. They travel with their text through wrapping,
// indentation, table cells and cuts; the finished lines are then taken
// apart into the text, the same bytes as without /S, and the runs of the
// attributes file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "companions/moji/style_bytes.h"
#include "companions/moji/textcode.h"
#include "protocol/moji_side_files.h"

// The opener of a run of kind; a link's carries its number.
std::string styleOpener(AttributeKind kind, uint32_t number = 0);

// The openers of the runs still open before byte end of line, outermost
// first.
std::vector<std::string> openStylesAt(const std::string& line, size_t end);

// Takes out, from byte from on, each run that holds no character.
void dropEmptyStyles(std::string* line, size_t from);

// Takes off the blanks at the end of line, from byte from on, keeping the
// style bytes among them in their order; the blanks taken.
size_t trimBlanksKeepingStyles(std::string* line, size_t from);

// One run of the attributes file.
struct StyleRun {
  size_t row, from, to;  // to: one past the last column
  AttributeKind kind;
  uint32_t number;  // a link's
};

// Takes the style bytes out of every line, in place, and lists the runs in
// the file's order; columns are measured in the layout's code. A run left
// open at a line's end (a cut took its close) ends there.
void takeStyles(const LayoutCode& layout, std::vector<std::string>* lines, std::vector<StyleRun>* runs);

// The attributes file.
std::string attributeLines(const std::vector<StyleRun>& runs);
