// moji's memory bound. A page takes at most the memory the free-memory
// setting grants (TABIRO_FREE_MEMORY, 1 GiB by default), whatever its
// shape: the program counts what it holds on the heap (its operator new
// and the parse tree's arena report here). Before parsing, the page is
// cut where its tree and layout would pass three quarters of the bound,
// as the parser and a table's layout cannot stop halfway; the walk stops
// once seven eighths are held (text that grows as it is laid out, such
// as a pre of blank lines); either way what came before is shown with a
// note at the end. An allocation past the whole bound fails, and moji
// says why.
#pragma once
#include <cstddef>
#include <string>

// The bound, in bytes: the setting's, but never less than the program
// and a small page take.
inline constexpr size_t kLeastMemoryBound = size_t{16} << 20;
size_t mojiMemoryBound();

// The heap the program holds, as its allocations report it.
void memoryTaken(size_t n);
void memoryGiven(size_t n);
size_t memoryHeld();
// Whether n bytes more stay within the bound (always, while an
// UnrefusedMemory lives).
bool memoryAllows(size_t n);
struct UnrefusedMemory {
  UnrefusedMemory();
  ~UnrefusedMemory();
  UnrefusedMemory(const UnrefusedMemory&) = delete;
  UnrefusedMemory& operator=(const UnrefusedMemory&) = delete;
};

// The most bytes of a page that are read: they and their UTF-8 (half
// again as many at most) are held together while the page is decoded,
// then the UTF-8 beside the marked copy and the list of its link marks
// (up to three bytes for each byte of a page of links while it grows).
size_t readablePageBytes(size_t bound);

// What a page holds once parsed and laid out, measured on tables of tiny
// cells, rows of wide cells, tags with many attributes and plain text in
// Shift_JIS (bench/moji_bound.sh), with some room: per byte of the marked
// page (itself, the text the tree copies, the lines), per start tag (its
// element, the text beside it, a table cell's layout) and per attribute.
inline constexpr size_t kPageBytesPerByte = 5;
inline constexpr size_t kPageBytesPerTag = 768;
inline constexpr size_t kPageBytesPerAttribute = 160;
// A table cell also takes the slots of the grid it spans, each a number
// and its share of the drawing; the grid is at most 256 columns wide, and
// a span of more rows than there are is a page's error, cut at 1,000.
inline constexpr size_t kPageBytesPerSlot = 8;
inline constexpr size_t kGridColumns = 256;
inline constexpr size_t kGridRows = 1000;

// The length of the start of the marked page (UTF-8) that fits in three
// quarters of the bound beside what the program holds already (besides
// the page), cut in front of a tag (or between characters of a long
// text); the whole length when it all fits.
size_t fittingPageLength(const std::string& page, size_t bound, size_t held = 0);

// True once the walk holds seven eighths of the bound, and from then on:
// a walk stops there, so what it drew and the note fit in the rest.
bool walkMemoryShort();
// Whether the walk may take n bytes more (a list of lines about to grow:
// its new block while the old one is still held, with room for the list
// to grow once more at the end); false, and short from then on, when not.
bool walkMayGrow(size_t n);
// The walk's flag cleared (a new page in the same process).
void resetWalkMemory();

// The bound as a reader takes it ("64 MB"), and the note after a page
// shown in part, UTF-8.
std::string boundText(size_t bound);
std::string pageCutNote(size_t bound);
