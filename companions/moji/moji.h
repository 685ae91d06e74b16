// moji: the marked page in, its text rendering out. convertPage is the
// whole conversion on bytes in memory (for tests and the fuzz target);
// runMoji is the program around it: arguments, files, messages, status.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "companions/moji/charset.h"
#include "companions/moji/forms.h"
#include "companions/moji/options.h"
#include "platform/work_names.h"

// The text rendering (kRenderingName) and, when the options ask, the side
// files (kAnchorsName, kFormsName, kAttributesName; protocol/moji_side_files.h
// has their formats) are
// written beside the marked page.

// The side files' contents, those the options asked for.
struct SideTexts {
  std::string anchors, forms, charset, attributes;
};

// Converts one page, its controls showing the edits when there are any.
// Returns 0 and the text (lines ending in LF), or -1 and a one-line
// reason (binary data, no converter, no memory, an edit that fits no
// control).
int convertPage(const char* data, size_t len, const MojiOptions& options, std::string* text,
                std::string* error, CharsetChoice* charset = nullptr, SideTexts* side = nullptr,
                const std::vector<FormEdit>* edits = nullptr);

// The program: returns the exit status (0 done, 1 bad input or file
// error, 2 bad command line).
int runMoji(int argc, char** argv);
