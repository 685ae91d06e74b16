// A text document in the console's code: the converter's plain-text
// rendering of a text in another set, or the body itself; a large one's
// prefix converted first for its first screen (first_screen.h).
#pragma once

struct Document;

// TEXT only (null for other kinds): the body in the console's code. The
// converter's plain-text mode runs once, with the Content-Type's charset;
// a text it finds in the console's code already, or one it cannot
// convert, is the body itself; any other gets its rendering under a
// unique name, kept in the document's textRenderingPath. A text of which
// only a prefix is converted yet is converted whole first.
const char* readableText(Document* doc);
// readableText, but a text over kWholeTextBytes that needs converting is
// converted first only as far as its prefix (writeTextPrefix): its
// rendering holds the whole one's first rows, and the rest waits for
// completeText (restPending).
const char* readableTextFirstScreen(Document* doc);
// The rest of a text readableTextFirstScreen converted in part: the whole
// rendering in place of the prefix's, or the body itself when the whole
// conversion fails (as readableText has it). 1 when nothing was pending,
// 0 when the whole was converted, -1 when it failed.
int completeText(Document* doc);
