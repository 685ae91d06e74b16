// A text document in the console's code: the converter's plain-text
// rendering of a text in another set, or the body itself.
#pragma once

struct Document;

// TEXT only (null for other kinds): the body in Shift_JIS. The converter's
// plain-text mode runs once, with the Content-Type's charset; a text it
// finds to be Shift_JIS already, or one it cannot convert, is the body
// itself; any other gets its rendering under a unique name, kept in the
// document's textRenderingPath.
const char* readableText(Document* doc);
