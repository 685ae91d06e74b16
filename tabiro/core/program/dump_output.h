// What a dump writes: the page to standard output (laid out with its
// links, or the body as it came), and every mistake or reason to standard
// error.
#pragma once
#include <cstddef>

#include "tabiro/texts.h"

struct Document;
struct StartOptions;

// Each read and write of a copy takes this much.
inline constexpr size_t kCopyBlock = 64 * 1024;

// A mistake or a reason on standard error (the text's two %s from a and
// b); false, for the caller's result.
bool say(TabiroText text, const char* a, const char* b = "");
// The page as the options ask (-source: its body byte for byte; else as
// the browser lays it out, its links after it unless -nolist); false,
// said on standard error, when it is none or cannot be written.
bool writePage(const StartOptions* o, Document* doc);

// The link list's line n ("SCHEME REST", as the link extractor writes it)
// and its fragment (null or "" for none) as the dump writes the link:
// "SCHEME:REST#FRAGMENT", every blank, control byte and byte of 80h and
// above as %XX. A host string, or null without memory.
char* dumpedLink(const char* line, const char* fragment);
