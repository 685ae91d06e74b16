// The tag scanner: copies the loaded page to the marked page, and in front
// of every tag that carries a link (A HREF, IMG SRC, FRAME SRC, IFRAME
// SRC, AREA HREF, and a META refresh with a URL) writes a number mark, with the link's
// line in the link list. The first BASE HREF becomes the base of the links
// after it. Comments and ISO-2022-JP double-byte runs are skipped whole,
// and so is the text of a TITLE or TEXTAREA up to its end tag, which the
// page's parser reads as text; nothing else is parsed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/output_buffer.h"
#include "tagsift/link_list.h"

enum TagKind {
  kTagOther = 0,
  kTagA = 1,
  kTagImg = 2,
  kTagFrame = 3,
  kTagArea = 4,
  kTagBase = 5,
  kTagMeta = 6,
  kTagTitle = 7,     // its content is text: no tag inside is one
  kTagTextarea = 8,  // the same
  kTagIframe = 9,    // marked as a frame is: its page is a link
};

constexpr unsigned char kEndMark = 0x1A;

// text[length] must be the end mark; an earlier 0x1A ends the text there.
// Links in the text are changed in place (CR and LF become '_'). Returns
// the number of marks written; mark n belongs to link list line n, and to
// line n of fragments when that is given.
uint64_t scanHtml(char* text, size_t length, const BaseUrl* base, OutputBuffer* page,
                  OutputBuffer* links, OutputBuffer* fragments = nullptr);

// The tag kind of a name, without regard to ASCII case.
TagKind tagKindOf(const char* name, size_t length);
