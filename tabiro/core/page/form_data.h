// The forms of one page as the HTML converter describes them (its forms
// file), with the values the user gave: reading the file, the edits a
// control takes, the edits file the converter shows again, and the pairs
// a submission sends. Texts are UTF-8 here; the encoding for the server
// is form_encoding's.
#pragma once
#include <cstddef>

enum { kFormTypeField = 16, kFormMethodField = 8 };

struct FormInfo {
  char* action;         // owned; in the page's bytes, resolved
  char method[kFormMethodField];  // "get", "post" or "dialog"
  char* enctype;        // owned
  char* acceptCharset;  // owned, may be empty
  char* charset;        // owned: the page's own set
};

struct FormOption {
  char* value;  // owned
  char* label;  // owned
  bool defaultSelected, selected;
};

struct FormControl {
  int number;  // shown as {N}; -1 for a hidden field
  int form;    // index into the forms, or -1
  char type[kFormTypeField];
  char* name;          // owned
  char* value;         // owned: the value now
  char* defaultValue;  // owned: the page's
  bool checked, defaultChecked, disabled, readonly, multiple;
  int firstOption, optionCount;  // into the options
};

struct FormSet {
  FormInfo* forms;
  int formCount;
  FormControl* controls;
  int controlCount;
  FormOption* options;
  int optionCount;
  int refreshDelay;  // -1: the page has no refresh that names a URL
  char* refreshUrl;  // owned, or null
};

struct TextStream;

// Reads a forms file; null when it cannot be read or memory runs out.
FormSet* readFormSet(const char* path);
// The same from an open stream, which stays open.
FormSet* readFormSetFrom(TextStream* in);
void releaseFormSet(FormSet* set);  // null is fine

struct Document;
// The page's forms with the user's values, read from the converter's
// description on first use and kept with the document; null for a page
// without forms or a refresh.
FormSet* documentForms(Document* doc);

// The control shown as {number}, or null.
FormControl* formControl(FormSet* set, int number);

// Editing. Each returns 0, or -1 when the control does not take that edit.
int setControlValue(FormSet* set, FormControl* c, const char* utf8);
// A check box toggles; a radio button is chosen and its group's others
// (same form, same name) are cleared.
int toggleControl(FormSet* set, FormControl* c);
// A select takes option index (from 0 within it): a single select chooses
// it alone, a multiple one toggles it.
int chooseOption(FormSet* set, FormControl* c, int index);
// Every control of form back to the page's values.
void resetForm(FormSet* set, int form);

// Writes the edits file the converter reads to show the values: one line
// per numbered control that holds a value. 0, or -1.
int writeFormEdits(const FormSet* set, const char* path);

// The pairs a submission sends, in page order: the form's enabled,
// named controls that count (checked boxes, chosen options, the submitter
// alone of the buttons, an image submitter as name.x and name.y). A file
// control gives its file name with isFile set. Texts are the set's.
struct FormPair {
  const char* name;
  const char* value;
  bool isFile;
  char suffix[3];  // ".x" or ".y" after an image submitter's name, else ""
};
// Fills at most max pairs and returns how many the form gives (more than
// max when they did not fit). submitter is null for a submission without a
// button (RETURN in a field).
int formPairs(const FormSet* set, int form, const FormControl* submitter, FormPair* out, int max);

// The form's only text-like field when it has no submit button (RETURN in
// that field submits it), or null.
bool submitsImplicitly(const FormSet* set, const FormControl* field);

// Percent-decoding of a forms-file field; a hostAlloc string or null.
char* decodeFormField(const char* text, size_t length);
