// The conversation with moji on its command line, defined once for the
// browser that writes the options and moji that reads them: each option
// is "/" and a letter (read in any case), a value straight after it for
// some. Options come as one argument or several, split on blanks; an
// argument whose option takes the rest keeps its blanks. The last
// argument is the page. The files moji writes beside the rendering:
// protocol/moji_side_files.h.
#pragma once
#include <cstddef>

enum MojiOption {
  kMojiOutputCode,  // /On: 0 Shift_JIS, 1 EUC-JP (Shift_JIS's layout), 2 UTF-8 laid out by display width
  kMojiRuling,      // /Gn: 3 JIS box drawing, 0 ASCII
  kMojiQuiet,       // /Qn: 1 quiet, 0 the character set on standard error
  kMojiWidth,       // /Wn: the line width, 20 to kTextColumnsMax (platform/limits.h)
  kMojiAnchors,     // /A: write the anchors file
  kMojiForms,       // /F: write the forms file
  kMojiBase,        // /BURL: the page's URL, the base of the form actions
  kMojiBaseFile,    // /UFILE: the same URL as the file's first line, for one too long for an argument
  kMojiEdits,       // /VFILE: the edits file, the user's values for the controls
  kMojiText,        // /T: the page is a plain text
  kMojiDeclared,    // /CLABEL: the text's declared character set
  kMojiHelp,        // /? or /H
  kMojiAmbiguous,   // /Mn: East Asian Ambiguous characters take n columns (1 or 2) under /O2
  kMojiAttributes,  // /S: write the attributes file (how links, headings, emphasis show)
  kMojiUnpack,      // /ZFILE: the page is gzip-compressed: write it unpacked to FILE, nothing else
  kMojiOptionCount
};

enum MojiOptionValue {
  kMojiBare,    // the letter alone
  kMojiNumber,  // decimal digits after the letter
  kMojiWord,    // a word after the letter
  kMojiRest,    // the rest of its argument, blanks and all (a URL, a path)
};

struct MojiOptionRow {
  MojiOption option;
  char letter;  // upper case
  MojiOptionValue value;
};

extern const MojiOptionRow kMojiOptions[];
extern const size_t kMojiOptionRows;

// The row of the option letter (in upper case: the reader raises it), or
// null.
const MojiOptionRow* mojiOptionFor(char letter);

// The option word ("/" letter value) into out (size bytes, terminated);
// its length, or -1 when it does not fit.
int mojiOptionWord(MojiOption option, const char* value, char* out, size_t size);

// moji's exit status for a plain text already in the output code
// (Shift_JIS, or UTF-8 under /O2): it is paged as it is, and nothing is
// written.
inline constexpr int kTextInOutputCode = 3;

// How much of a plain text moji's choice of its set looks at: a text and
// any prefix of it at least this long are read in the same set (the
// browser converts a large text's prefix first, for its first screen).
inline constexpr long kMojiTextChoiceBytes = 1L << 20;

// moji /Z's exit status when only part of the page could be unpacked (its
// stream damaged or cut short, as a fetch limit cuts a body, or unpacked
// past the most moji writes): that part is written. 0 is the whole page
// unpacked; 1 nothing written (no gzip stream, a file that cannot be read
// or written).
inline constexpr int kUnpackedInPart = 4;
inline constexpr int kTextIsShiftJis = kTextInOutputCode;
