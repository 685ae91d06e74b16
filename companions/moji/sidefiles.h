// The files moji writes beside the rendering when asked, and the edits
// file it reads: their line formats are in protocol/moji_side_files.h,
// which the browser reads and writes them by.
#pragma once
#include <string>
#include <vector>

#include "companions/moji/charset.h"
#include "companions/moji/flow.h"
#include "companions/moji/forms.h"

// Bytes as one field of a side file.
std::string percentEncode(const std::string& bytes);

// UTF-8 text back in the page's own character set (a character the set
// cannot hold becomes '?'). UTF-16 pages give UTF-8.
std::string toPageBytes(const CharsetChoice& cs, const std::string& utf8);

// The anchors file.
std::string anchorLines(const std::vector<Anchor>& anchors, const CharsetChoice& cs);

// A link value resolved as the link extractor resolves it, against base
// (none: the extractor's built-in base); the value is UTF-8, the URL in
// the page's bytes. An empty value is the base itself.
std::string resolveUrl(const std::string& value, const CharsetChoice& cs, const std::string& base);

// The page's base: its <base href> resolved against its URL, else the URL.
std::string pageBase(const FormModel& model, const CharsetChoice& cs, const std::string& url);

// The forms file of a page whose URL is url.
std::string formLines(const FormModel& model, const CharsetChoice& cs, const std::string& url);

// Reads an edits file; 0, or -1 with the line and what is wrong with it.
int parseEdits(const std::string& text, std::vector<FormEdit>* edits, std::string* error);
