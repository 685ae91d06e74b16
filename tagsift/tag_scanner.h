// The tag scanner: copies the loaded page to the marked page, and in front
// of every tag that carries a link (A HREF, IMG SRC, FRAME SRC, AREA HREF)
// writes a number mark, with the link's line in the link list. Comments and
// ISO-2022-JP double-byte runs are skipped whole; nothing else is parsed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tagsift/link_list.h"
#include "tagsift/output_buffer.h"

enum TagKind { kTagOther = 0, kTagA = 1, kTagImg = 2, kTagFrame = 3, kTagArea = 4 };

constexpr unsigned char kEndMark = 0x1A;

// text[length] must be the end mark; an earlier 0x1A ends the text there.
// Links in the text are changed in place (CR and LF become '_'). Returns
// the number of marks written; mark n belongs to link list line n.
uint64_t scanHtml(char* text, size_t length, const BaseUrl* base,
                  OutputBuffer* page, OutputBuffer* links);

// The tag kind of a name, without regard to ASCII case.
TagKind tagKindOf(const char* name, size_t length);
