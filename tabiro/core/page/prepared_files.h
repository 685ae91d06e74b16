// The files a preparation leaves: each program's output moved from its
// fixed work name to a unique one the document keeps, the page's
// character set read into the record, the forms file and the marked page
// kept together.
#pragma once

struct Document;

// The output of a program that succeeded is kept under a fresh unique
// name in field (kPathField bytes; empty when the move failed: the name is
// not this document's, and a later document may take it); whatever is
// left under the fixed name is removed.
void keepOutput(bool succeeded, const char* fixedName, char* field);
// A program's new output in place of the one kept in field: under the
// same name, or a fresh one when field is empty.
void keepFreshOutput(const char* fixedName, char* field);
// The converter's one line naming the page's character set, kept in the
// record (printable ASCII only); the file itself never stays.
void keepPageCharset(bool converted, Document* doc);
// The forms file is kept when it says anything, and the marked page with
// it, for showing the controls again; a page without either keeps neither.
void keepFormsAndPage(bool converted, Document* doc);
