// What the browser acts on in a page, read from the parse tree: the forms
// and their controls (which form owns each control, the numbers shown in
// front of the controls, the values the page gives them, and the values a
// user gave them since, so the browser can show the page again as
// edited), the page's base and its refresh.
#pragma once
#include <gumbo.h>

#include <string>
#include <unordered_map>
#include <vector>

struct FormOption {
  std::string value, label;  // UTF-8
  bool selected = false;
};

struct Control {
  const GumboNode* node = nullptr;
  int number = -1;  // shown as {N}; -1 for a hidden field
  int form = -1;    // index into FormModel::forms, -1 for none
  std::string type;  // lower case: text, password, checkbox, ..., textarea, select, button types
  std::string name, value;  // UTF-8 as the page wrote them (references decoded)
  bool checked = false, disabled = false, readonly = false, multiple = false;
  std::vector<FormOption> options;  // a select's, in page order
};

struct Form {
  std::string action;  // as written (UTF-8, references not decoded), resolved when described
  std::string method, enctype, acceptCharset;
};

// A <meta http-equiv=refresh> that names a URL.
struct Refresh {
  const GumboNode* meta = nullptr;  // null: the page has none
  long seconds = 0;
  std::string url;  // UTF-8 as written (references not decoded), quotes taken off
};

struct FormModel {
  std::string baseHref;             // the first <base href>, as written (UTF-8, references not decoded)
  Refresh refresh;                  // the first refresh with a URL, head or body
  std::vector<Form> forms;          // page order
  std::vector<Control> controls;    // page order, hidden fields included
  std::unordered_map<const GumboNode*, size_t> byNode;
  const Control* find(const GumboNode* n) const;
};

// One change the user made: the control's number and its new value
// (text, password, textarea), check state (checkbox, radio) or the
// indexes of the chosen options (select).
struct FormEdit {
  enum Kind { Value, Checked, Selected } kind = Value;
  int number = 0;
  std::string value;          // UTF-8
  bool checked = false;
  std::vector<size_t> selected;
};

// The option elements of a select, in page order.
std::vector<const GumboNode*> selectOptions(const GumboNode* select);

// A control as the page gives it (no number, no form).
Control controlOf(const GumboNode* n);

// The delay and URL of a refresh's content ("5; url=next.html"), read as
// browsers read it; false when it is none or names no URL.
bool refreshOf(const std::string& content, long* seconds, std::string* url);

// Reads every shown form and control of the page, its base and refresh. source is the parsed
// text, for the offsets that decide which form owns a control the parser
// did not put inside it (a form opened inside a table).
void collectForms(const GumboNode* root, const char* source, size_t sourceLength, FormModel* model);

// Applies the edits; 0, or -1 with the reason when one names no control
// or does not fit its kind.
int applyEdits(const std::vector<FormEdit>& edits, FormModel* model, std::string* error);
