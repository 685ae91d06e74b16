// The element kinds by tag, and what a node gives of itself.
#include "companions/moji/nodes.h"

namespace {

// One row of the table below. The row's position carries no meaning, since KindTable files it by
// tag number; if a tag had two rows, the later one would win.
struct TagKind {
  GumboTag tag;
  Kind kind;
};

// Only tags that need something other than Inline have a row; a tag left out, such as span or b,
// flows with the text around it.
const TagKind kTagKinds[] = {
    {GUMBO_TAG_HEAD, Kind::Skip},        {GUMBO_TAG_TITLE, Kind::Skip},
    {GUMBO_TAG_SCRIPT, Kind::Skip},      {GUMBO_TAG_STYLE, Kind::Skip},
    {GUMBO_TAG_TEMPLATE, Kind::Skip},    {GUMBO_TAG_NOEMBED, Kind::Skip},
    {GUMBO_TAG_IFRAME, Kind::Iframe},    {GUMBO_TAG_SVG, Kind::Skip},
    {GUMBO_TAG_MATH, Kind::Skip},        {GUMBO_TAG_OPTION, Kind::Skip},
    {GUMBO_TAG_DATALIST, Kind::Skip},    {GUMBO_TAG_FRAME, Kind::Skip},
    {GUMBO_TAG_FRAMESET, Kind::Skip},    {GUMBO_TAG_PARAM, Kind::Skip},
    {GUMBO_TAG_P, Kind::Para},           {GUMBO_TAG_FIGURE, Kind::Para},
    {GUMBO_TAG_FIELDSET, Kind::Para},    {GUMBO_TAG_ADDRESS, Kind::Para},
    {GUMBO_TAG_DIV, Kind::Break},        {GUMBO_TAG_CENTER, Kind::Break},
    {GUMBO_TAG_SECTION, Kind::Break},    {GUMBO_TAG_ARTICLE, Kind::Break},
    {GUMBO_TAG_ASIDE, Kind::Break},      {GUMBO_TAG_NAV, Kind::Break},
    {GUMBO_TAG_HEADER, Kind::Break},     {GUMBO_TAG_FOOTER, Kind::Break},
    {GUMBO_TAG_MAIN, Kind::Break},       {GUMBO_TAG_FORM, Kind::Break},
    {GUMBO_TAG_FIGCAPTION, Kind::Break}, {GUMBO_TAG_LEGEND, Kind::Break},
    {GUMBO_TAG_CAPTION, Kind::Break},    {GUMBO_TAG_DETAILS, Kind::Break},
    {GUMBO_TAG_SUMMARY, Kind::Break},    {GUMBO_TAG_HGROUP, Kind::Break},
    {GUMBO_TAG_BODY, Kind::Break},
    {GUMBO_TAG_HTML, Kind::Break},       {GUMBO_TAG_TR, Kind::Break},
    {GUMBO_TAG_TD, Kind::Break},         {GUMBO_TAG_TH, Kind::Break},
    {GUMBO_TAG_H1, Kind::Heading},       {GUMBO_TAG_H2, Kind::Heading},
    {GUMBO_TAG_H3, Kind::Heading},       {GUMBO_TAG_H4, Kind::Heading},
    {GUMBO_TAG_H5, Kind::Heading},       {GUMBO_TAG_H6, Kind::Heading},
    {GUMBO_TAG_UL, Kind::List},          {GUMBO_TAG_OL, Kind::List},
    {GUMBO_TAG_MENU, Kind::List},        {GUMBO_TAG_DIR, Kind::List},
    {GUMBO_TAG_LI, Kind::ListItem},      {GUMBO_TAG_DL, Kind::DefList},
    {GUMBO_TAG_DT, Kind::DefTerm},       {GUMBO_TAG_DD, Kind::DefData},
    {GUMBO_TAG_BLOCKQUOTE, Kind::Quote}, {GUMBO_TAG_PRE, Kind::Pre},
    {GUMBO_TAG_LISTING, Kind::Pre},      {GUMBO_TAG_XMP, Kind::Pre},
    {GUMBO_TAG_PLAINTEXT, Kind::Pre},    {GUMBO_TAG_HR, Kind::Hr},
    {GUMBO_TAG_BR, Kind::Br},            {GUMBO_TAG_WBR, Kind::Wbr},
    {GUMBO_TAG_IMG, Kind::Img},          {GUMBO_TAG_IMAGE, Kind::Img},
    {GUMBO_TAG_A, Kind::Anchor},         {GUMBO_TAG_AREA, Kind::Area},
    {GUMBO_TAG_INPUT, Kind::Input},      {GUMBO_TAG_SELECT, Kind::Select},
    {GUMBO_TAG_TEXTAREA, Kind::Textarea}, {GUMBO_TAG_BUTTON, Kind::Button},
    {GUMBO_TAG_TABLE, Kind::Table},      {GUMBO_TAG_RT, Kind::Rt},
    {GUMBO_TAG_Q, Kind::Q},              {GUMBO_TAG_NOFRAMES, Kind::Noframes},
};

// The rows spread into an array indexed by tag number, so a lookup is one read instead of a
// search. The extra slot makes GUMBO_TAG_LAST itself a valid index.
struct KindTable {
  Kind kinds[GUMBO_TAG_LAST + 1];
  KindTable() {
    // The fill has to come before the rows, or it would wipe them out.
    for (Kind& k : kinds) k = Kind::Inline;
    for (const TagKind& t : kTagKinds) kinds[t.tag] = t.kind;
  }
};

}  // namespace

// Reads the element part of the node's union without looking at the node's type, so the caller
// must pass an element. The table is built once, on the first call.
Kind kindOf(const GumboNode* n) {
  static const KindTable table;
  GumboTag t = n->v.element.tag;
  // An a or title inside an svg carries the same tag number as its HTML namesake, so the namespace
  // has to decide before the table is asked.
  if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return Kind::Skip;
  return t <= GUMBO_TAG_LAST ? table.kinds[t] : Kind::Inline;
}

// Iframe and Noframes have kinds of their own, so they count as shown here; just Skip gives false.
bool shownElement(const GumboNode* n) { return kindOf(n) != Kind::Skip; }

// Any node type may be passed: one that is not an element gives null. The returned string belongs
// to the parse tree and lives no longer than it does.
const char* attr(const GumboNode* n, const char* name) {
  if (n->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
  return a ? a->value : nullptr;
}

long sourceOffset(const GumboNode* n) {
  // An element the parser supplied itself has no original tag text. Its position is not used then,
  // as an offset of 0 would pass for the start of the page.
  if (n->type == GUMBO_NODE_ELEMENT)
    return n->v.element.original_tag.data ? static_cast<long>(n->v.element.start_pos.offset) : -1;
  if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA)
    return n->v.text.original_text.data ? static_cast<long>(n->v.text.start_pos.offset) : -1;
  return -1;
}

// Unlike attr, this does not check the node's type: it must be an element.
std::string rawAttr(const GumboNode* n, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
  if (!a) return "";
  const GumboStringPiece& v = a->original_value;
  // With no source text recorded for the value, the parsed value stands in.
  if (!v.data) return a->value;
  size_t len = v.length;
  const char* p = v.data;
  // Quotes go only as a matching pair: "a&amp;b" with its quotes is 9 bytes and gives the 7
  // between them, while an unquoted value stays whole. The length test keeps a lone quote from
  // counting as both ends.
  if (len >= 2 && (p[0] == '"' || p[0] == '\'') && p[len - 1] == p[0]) {
    ++p;
    len -= 2;
  }
  return std::string(p, len);
}
