// The line filler: inline text goes in character by character and comes
// out as lines of at most `width` columns. Breaks fall at spaces, between
// wide characters (never before closing punctuation or small kana, never
// after an opening bracket) and, for a word longer than the line,
// anywhere; never before a mark that combines with the character before
// it. A mark ("#12>") sticks to the text after it. Preformatted text
// breaks only at its line ends: a row that would pass the width ends with
// the continuation mark in its last column and goes on in the next.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "companions/moji/textcode.h"
#include "platform/limits.h"

// Where an element id or an <a name> landed: the line its content starts
// on. The name is the attribute's value (UTF-8, references decoded).
struct Anchor {
  std::string name;
  size_t row;
};

// A finished block of lines. Blank lines between blocks are asked for
// and written only once something follows. An anchor waits for the next
// character put (or the next line added whole) to learn its row.
struct Lines {
  std::vector<std::string> lines;
  std::vector<Anchor> anchors;       // rows index lines
  std::vector<std::string> waiting;  // anchors whose content is still to come
  bool blankOwed = false;
  void blank() { blankOwed = !lines.empty(); }
  void add(std::string line);
  // The index the next line added gets.
  size_t nextRow() const { return lines.size() + (blankOwed ? 1 : 0); }
  // Gives the waiting anchors a row.
  void settle(size_t row);
};

// The byte that stands for a non-breaking space until a line is written.
constexpr char kHardSpace = '\x01';
// Ends a preformatted row cut at the edge, in its last column.
constexpr char kMoreMark = '>';

enum class CharClass : unsigned char { None, Space, Narrow, Wide, NoStart, NoEnd, NarrowNoStart, NarrowNoEnd };

// Class of the character of n bytes at s, in code. Wide are the
// characters of Japanese and Chinese text, which break between any two:
// in Shift_JIS every double-byte character, in UTF-8 the kana,
// ideographs, their punctuation and the full-width forms. Hangul and
// emoji, though two columns wide, are letters of words set apart by
// spaces, and Greek or Cyrillic stay letters when drawn wide.
CharClass classify(const char* s, size_t n, TextCode code = TextCode::kShiftJis);

struct Flow {
  Lines* out = nullptr;
  LayoutCode layout;        // the code of the text put, and its measure
  size_t width = kTextColumns;
  size_t indent = 0;        // columns before the text of every line
  std::string prefix;       // list marker for the next line started
  bool pre = false;         // keep spaces, break only at line ends
  bool measuring = false;   // track widths, never wrap
  bool unbroken = false;    // no break between the characters put

  // Inline input.
  void put(const char* s, size_t n);         // text in the layout's code, without blanks
  void space(bool hadNewline = false);       // collapsible white space
  void glueNext() { glue = true; }           // no break before the next char
  void breakHere();                          // a break opportunity, no space
  void newline();                            // a forced line end (br, pre)
  void endLine();                            // end the line if it has text
  // Ends the line if it has text; a list marker not yet shown waits for
  // the block's first line, so an item's paragraph starts on its row.
  void endBlockLine();
  // A run of screen attributes (styles.h): its opener waits for the run's
  // first character, so blanks before it stay outside; a line end closes
  // the runs open and opens them again on the next line. A run closed
  // before it held a character leaves nothing.
  void openStyle(std::string opener);
  void closeStyle();
  bool atLineStart() const { return !hasText() && prefix.empty(); }
  size_t column() const { return columns; }
  CharClass lastClass() const { return prev; }

  // Measured widths (measuring mode): widest line, widest unbreakable run.
  size_t maxLine = 0, maxWord = 0;
  void box(size_t minWidth, size_t maxWidth);  // a nested block's widths
  // The widths a marker waiting for its block's first line adds once it
  // stands on a line of its own.
  void measureWaitingMarker();

  // The narrowest width at which every choice made so far that depends on
  // the width (a wrap, a space at the edge, an indent capped, a rule cut)
  // comes out as it did: laid out at least that wide, the lines are these.
  size_t need = 0;
  void demand(size_t columns) {
    if (columns > need) need = columns;
  }

 private:
  std::string line;
  size_t columns = 0;       // the columns of line
  std::vector<std::pair<std::string, size_t>> lineAnchors;  // name, byte in line
  size_t textStart = 0;     // bytes before the text
  long breakAt = -1;        // the byte of the last break opportunity
  size_t breakColumn = 0;   // its column
  size_t breakSkip = 0;
  size_t segStart = 0;      // the column the current unbreakable run starts at
  CharClass prev = CharClass::None;
  bool glue = false;
  bool pendingSpace = false;
  bool pendingNewlineSpace = false;
  bool started = false;
  std::vector<std::string> styles;  // openers of the runs open, outermost first
  size_t stylesInLine = 0;  // how many of them are opened in line (the rest wait)
  size_t styleBytes = 0;    // style bytes in line
  size_t preBlanks = 0;     // preformatted blanks past the width, put once text follows

  // Text in the line, not counting its lead and style bytes.
  bool hasText() const { return line.size() > textStart + styleBytes; }
  void startLine();
  void clearLine();
  void writeOpeners();
  void trimLine();
  void cutPre();
  void putPreBlanks();
  void emit();
  void wrap();
  void noteSegment(size_t end);
  void flushSpace(CharClass next);
  size_t putAsciiRun(const char* s, size_t n);
};
