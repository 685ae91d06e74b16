// moji's command line: options arrive as one argument (the browser's
// whole options setting) or several, split on blanks; the last argument
// is the marked page. An argument that starts with /B, /V or /Z is one
// option whole, blanks and all, so a URL or a path needs no quoting.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/limits.h"  // kTextColumns, kTextColumnsMax: the rows the browser shows
#include "platform/text_code.h"

enum class OutputCode { ShiftJis = 0, EucJp = 1, Utf8 = 2 };

struct MojiOptions {
  OutputCode output = OutputCode::ShiftJis;  // /O
  int ruling = 3;                            // /G: 0 ASCII, 3 JIS box drawing
  bool quiet = true;                         // /Q
  size_t width = kTextColumns;               // /W
  int ambiguousWidth = 1;                    // /M: columns of an East Asian Ambiguous character
  bool anchors = false;                      // /A: write the anchors file
  bool forms = false;                        // /F: write the forms file
  bool attributes = false;                   // /S: write the attributes file
  std::string base;                          // /BURL: the page's URL, for form actions
  std::string baseFile;                      // /Upath: the file holding that URL (readBaseFile)
  std::string edits;                         // /Vpath: the user's values for the controls
  bool text = false;                         // /T: the input is a plain text (plain_text.h)
  std::string declared;                      // /Clabel: the text's declared charset
  std::string unpackTo;                      // /Zpath: the page is gzip, unpacked to path (unpack.h)
  std::string input;                         // the marked page
  bool help = false;
  bool version = false;                      // --version
};

constexpr size_t kMinWidth = 20;  // below 20 columns a table or a form field has no room
constexpr size_t kMaxWidth = kTextColumnsMax;

// The code the rendering is laid out in: UTF-8 for /O2, by display width;
// Shift_JIS otherwise (EUC-JP is Shift_JIS's layout converted).
inline TextCode layoutCode(const MojiOptions& o) {
  return o.output == OutputCode::Utf8 ? TextCode::kUtf8 : TextCode::kShiftJis;
}

// Reads the arguments after argument 0. Returns 0, or -1 with a one-line
// reason in *error.
int parseOptions(const std::vector<std::string>& args, MojiOptions* out, std::string* error);
// /U: the page's URL read from its file (the first line, its line end
// dropped) into base. 0 (nothing to do without /U), or -1 with the reason.
int readBaseFile(MojiOptions* o, std::string* error);

// The usage text.
const char* usageText();
