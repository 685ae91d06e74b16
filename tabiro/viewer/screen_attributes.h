// The screen attributes of the page on display: the converter's runs
// (links, headings, emphasis, code, fields; protocol/moji_side_files.h)
// read once beside its text as byte ranges of it, and how each shows:
// the console's own attribute sequences, colours only where they are
// wanted (setting 106, NO_COLOR, a terminal that has them:
// platform/terminal.h). The pager paints them (pager.h).
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the runs of the file at path (row and column) into the text on
// display as byte ranges, replacing any it had. A file that cannot be
// read leaves none; a line it cannot read, a row past the text or a run
// past its row's end is left out. The text shows the same either way.
void loadScreenAttributes(const char* path);

// How a stretch of text shows: bits of these.
enum PaintBits : uint8_t {
  kPaintBold = 0x01,
  kPaintDim = 0x02,
  kPaintUnderline = 0x04,
  kPaintReverse = 0x08,
  kPaintColour = 0x70,  // a colour of the console's eight, shifted by 4; 0 the page's own
};
constexpr int kPaintColourShift = 4;

// The paint of a run of kind (an AttributeKind), with colours or not.
uint8_t paintOfKind(uint8_t kind, bool colours);

// True when links, code and fields take colours: setting 106 asks for
// them, NO_COLOR is unset or empty, and the terminal has colours.
bool screenColoursWanted();

// The sequence that turns text painted from into text painted to, into
// out (at least kPaintSequenceSize bytes): from the page's own attribute
// only what to adds, else everything from a reset.
constexpr size_t kPaintSequenceSize = 24;
void paintSequence(uint8_t from, uint8_t to, char* out);

// The runs of the text on display that start in [lineStart, to) (bytes
// from the text start): a row's runs when lineStart is its line's start,
// since no run goes past the end of its line. The first index and one
// past the last.
struct RunRange {
  size_t first, last;
};
RunRange runsStartingIn(size_t lineStart, size_t to);
