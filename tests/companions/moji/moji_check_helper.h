// What every rendering must hold, checked the same way over fixtures,
// generated pages and real pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "companions/moji/options.h"
#include "companions/moji/textcode.h"

struct SideTexts;

// The page rendered with the options text (as the browser passes it),
// and the side files the options ask for.
std::string renderPage(const std::string& page, const std::string& options = "", SideTexts* side = nullptr);

// UTF-8 text in the character set code (an iconv name), for pages and
// texts of other sets.
std::string encode(const std::string& utf8, const char* code);

// CP932 text as UTF-8, for readable expectations.
std::string toUtf8(const std::string& cp932);

// Mark numbers the marked page holds in rendered content (outside
// comments, scripts, styles and templates), in page order.
std::vector<uint32_t> marksInPage(const std::string& page);

// Problems with a rendering in the layout's code: lines wider than width
// columns, bytes that are no character of the code, control bytes, marks
// missing, repeated or out of order. Empty when it is sound.
std::vector<std::string> renderingProblems(const std::string& page, const std::string& text,
                                           size_t width = 79, LayoutCode layout = {});

// Problems with a rendering's attributes file (/S): lines it cannot read,
// runs outside the columns of their row. Empty when it is sound.
std::vector<std::string> attributeProblems(const std::string& text, const std::string& attributes,
                                           const LayoutCode& layout);

// The layout code the options text asks for.
LayoutCode layoutOf(const std::string& options);

std::string readFile(const std::string& path);

// Puts marks in front of the link tags of a page the way the link
// extractor does (for pages that never went through it).
std::string markLinks(const std::string& page);
