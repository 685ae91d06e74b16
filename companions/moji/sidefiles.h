// The files moji writes beside the rendering when asked, and their line
// formats. Every file is plain ASCII with LF line ends: each field is
// percent-encoded (every byte outside 21h-7Eh, and '%' itself, is %XX with
// two upper-case hex digits), so any byte of a page survives one line and
// no reader, Shift_JIS-aware or not, can split a character.
//
// Anchors (__ANCH__, option /A): one line per element id and per <a name>,
// in page order:
//     ROW NAME
// ROW is the 0-based line of the rendering (line 0 is its first line, the
// title line when there is one) where the element's content starts; NAME
// is the attribute as the page wrote it, in the page's own bytes (its
// character references not decoded). An element whose id and name agree
// gives one line; when a name is given twice, the first line is the one
// that counts.
#pragma once
#include <string>
#include <vector>

#include "companions/moji/charset.h"
#include "companions/moji/flow.h"

// Bytes as one field of a side file.
std::string percentEncode(const std::string& bytes);

// UTF-8 text back in the page's own character set (a character the set
// cannot hold becomes '?'). UTF-16 pages give UTF-8.
std::string toPageBytes(const CharsetChoice& cs, const std::string& utf8);

// The anchors file.
std::string anchorLines(const std::vector<Anchor>& anchors, const CharsetChoice& cs);
