/*
 * Runs moji's forms text through the browser's own form code and gives back plain strings that a
 * test can compare. One function lists the records the browser read; the other changes a few
 * controls, has the browser write its edits file and returns that file's contents. Both get their
 * form set from the same reader and release it before they return.
 */
#include "browser_forms_helper.h"

#include <cstring>

#include "platform/textstream.h"
#include "support/scratch_dir.h"
#include "tabiro/core/page/form_data.h"

namespace {

// The set is used after the stream is closed. The caller must release it, and checks for null
// first, which it reports as "(unread)".
FormSet* read(const std::string& forms) {
  TextStream* in = textOpenMemory(forms.data(), forms.size());
  FormSet* set = readFormSetFrom(in);
  textClose(in);
  return set;
}

bool is(const FormControl& c, const char* type) { return strcmp(c.type, type) == 0; }

}  // namespace

std::string browserReadsForms(const std::string& forms) {
  FormSet* set = read(forms);
  if (!set) return "(unread)";
  std::string out;
  if (set->refreshUrl)
    out += "refresh " + std::to_string(set->refreshDelay) + " " + set->refreshUrl + "\n";
  for (int i = 0; i < set->formCount; ++i) {
    const FormInfo& f = set->forms[i];
    out += std::string("form ") + f.action + " " + f.method + " " + f.acceptCharset + "\n";
  }
  for (int i = 0; i < set->controlCount; ++i) {
    const FormControl& c = set->controls[i];
    out += "control " + std::to_string(c.number) + " " + std::to_string(c.form) + " " + c.name +
           "=" + c.value + (c.checked ? " checked" : "") + "\n";
    // The options of all controls share one array: a control with firstOption 3 and optionCount 2
    // owns entries 3 and 4.
    for (int k = 0; k < c.optionCount; ++k) {
      const FormOption& o = set->options[c.firstOption + k];
      out += std::string("option ") + (o.selected ? "1 " : "0 ") + o.value + "\n";
    }
  }
  releaseFormSet(set);
  return out;
}

std::string browserEditsAfterChanges(const std::string& forms, const std::string& value) {
  FormSet* set = read(forms);
  if (!set) return "(unread)";
  bool text = false, box = false, select = false;
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl* c = &set->controls[i];
    // Controls the user cannot reach, such as hidden ones, have a negative number and are passed
    // over.
    if (c->number < 0) continue;
    // Each flag is set only when the change succeeds, so after a refusal the next control of that
    // type is tried.
    if (!text && is(*c, "text")) text = setControlValue(set, c, value.c_str()) == 0;
    if (!box && is(*c, "checkbox")) box = toggleControl(set, c) == 0;
    if (!select && is(*c, "select")) select = chooseOption(set, c, 0) == 0;
  }
  // The directory object must live until the file has been read back in the return statement.
  ScratchDir dir;
  bool written = writeFormEdits(set, dir.at("edits").c_str()) == 0;
  releaseFormSet(set);
  return written ? dir.read("edits") : "(unwritten)";
}
