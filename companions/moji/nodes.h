// What a node of the parse tree says for itself: how its element is
// treated (its kind), its attributes as parsed and as written, and where
// it stood in the page's text. The walk and the forms read nodes alike.
#pragma once
#include <gumbo.h>

#include <string>

enum class Kind : unsigned char {
  Inline, Skip, Para, Break, Heading, List, ListItem, DefList, DefTerm, DefData, Quote,
  Pre, Hr, Br, Wbr, Img, Anchor, Area, Input, Select, Textarea, Button, Table, Rt, Q,
  Noframes, Iframe,
};

// The kind of an element: anything outside HTML is skipped, a tag without
// a row is inline.
Kind kindOf(const GumboNode* n);

// False for an element whose content is never shown (head, script,
// option outside its select ...).
bool shownElement(const GumboNode* n);

// The attribute's value, or null.
const char* attr(const GumboNode* n, const char* name);

// The attribute as the page wrote it (its references not decoded), without
// its quotes; empty when the element has none.
std::string rawAttr(const GumboNode* n, const char* name);

// Source offset of a node, or -1 for nodes the parser made up.
long sourceOffset(const GumboNode* n);
