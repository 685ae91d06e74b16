// Command FormField. The dialog stands on the bottom line over the page,
// so the controls' numbers stay in view; only the new rendering is made
// with the display suspended, and the view reads it from the place it
// put away.
#include "tabiro/core/session/form_field.h"

#include <cstdio>
#include <cstring>

#include "platform/bounded.h"
#include "platform/memory.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/form_encoding.h"
#include "tabiro/core/page/form_text.h"
#include "tabiro/core/session/form_submission.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/viewer/view_table.h"

namespace {

constexpr int kPromptMax = 80;      // a prompt stands on the bottom row

bool is(const FormControl* c, const char* type) { return strcmp(c->type, type) == 0; }

// Edits a text-like control on the bottom line; kEditTaken when the text
// was taken. A file the user names must be one that can be sent: else
// *note says why, and the control keeps what it had.
int editText(FormSet* set, FormControl* c, const char** note) {
  char prompt[kPromptMax];
  if (is(c, "file"))
    boundedCopy(prompt, sizeof prompt, tabiroText(kFileNamePromptText));
  else
    snprintf(prompt, sizeof prompt, tabiroText(kFieldPromptText), c->number);
  static char field[kFieldCapacity];
  int result;
  if (is(c, "password")) {
    result = askSecretOnBottomLine(prompt, field, sizeof field);
  } else {
    char* shown = formTextForConsole(c->value);
    boundedCopy(field, sizeof field, shown ? shown : "");
    hostFree(shown);
    result = askOnBottomLine(prompt, field, sizeof field, nullptr);
  }
  if (result != kEditTaken) return result;
  char* value = formTextFromConsole(field);
  memset(field, 0, sizeof field);  // a password leaves no copy behind
  int problem = value && is(c, "file") ? formFileProblem(value) : 0;
  if (problem) *note = fileNote(value, problem);
  if (!value || problem || setControlValue(set, c, value) != 0) result = kEditCancelled;
  if (value) memset(value, 0, strlen(value));
  hostFree(value);
  return result;
}

// The options handed to the list dialog, their labels in Shift_JIS; the
// page is drawn whole again afterwards. False for a number with no option.
bool chooseFromMenu(FormSet* set, FormControl* c) {
  int count = c->optionCount > 0 ? c->optionCount : 0;
  auto* rows = static_cast<ListRow*>(hostAlloc(sizeof(ListRow) * size_t(count ? count : 1)));
  if (!rows) return true;  // nothing chosen, as when the user leaves the list
  for (int i = 0; i < count; ++i) {
    const FormOption& o = set->options[c->firstOption + i];
    rows[i] = ListRow{formTextForConsole(o.label), o.selected};
  }
  int index = chooseFromList(rows, count, tabiroText(kOptionPromptText));
  for (int i = 0; i < count; ++i) hostFree(const_cast<char*>(rows[i].label));
  hostFree(rows);
  return index < 0 || chooseOption(set, c, index) == 0;
}

enum Outcome { kShowAgain, kNothing, kSubmitted };

// What became of the control, and a note for the bottom line (or null).
struct Act {
  Outcome outcome;
  const char* note;
};

Act done(Outcome outcome) { return Act{outcome, nullptr}; }

Act noted(Outcome outcome, const char* note) { return Act{outcome, note}; }

Act submitted(Screen* screen, FormSet* set, FormControl* c) {
  const char* note = tabiroText(kCannotSubmitText);
  return submitForm(screen, set, c->form, c, &note) ? done(kSubmitted) : noted(kNothing, note);
}

Act edited(Screen* screen, FormSet* set, FormControl* c) {
  const char* note = nullptr;
  if (editText(set, c, &note) != kEditTaken) return noted(kNothing, note);
  if (submitsImplicitly(set, c) && submitForm(screen, set, c->form, nullptr, &note))
    return done(kSubmitted);
  return noted(kShowAgain, note);
}

// A control that cannot act says why on the bottom line.
Act actOn(Screen* screen, FormSet* set, FormControl* c) {
  if (c->disabled) return noted(kNothing, tabiroText(kControlDisabledText));
  if (is(c, "checkbox") || is(c, "radio"))
    return done(toggleControl(set, c) == 0 ? kShowAgain : kNothing);
  if (is(c, "select"))
    return chooseFromMenu(set, c) ? done(kShowAgain)
                                  : noted(kShowAgain, tabiroText(kWrongNumberText));
  if (is(c, "reset")) {
    resetForm(set, c->form);
    return done(kShowAgain);
  }
  if (is(c, "submit") || is(c, "image")) return submitted(screen, set, c);
  if (is(c, "button")) return noted(kNothing, tabiroText(kScriptButtonText));
  if (c->readonly) return noted(kNothing, tabiroText(kControlReadOnlyText));
  return edited(screen, set, c);
}

// The page again with the values at the same place (the option menu drew
// over it), then the note.
void showOutcome(Document* doc, const Act& act) {
  if (act.outcome == kSubmitted) return;  // the answer is on display
  if (act.outcome == kShowAgain) {
    suspendDisplay();
    showKeptFormValues(doc);
    resumeDisplay();
  }
  if (act.note) showBottomNote(act.note);
}
}  // namespace

void formFieldCommand(Screen* screen) {
  Document* doc = screen ? screen->document : nullptr;
  FormSet* set = documentForms(doc);
  if (!set || set->controlCount == 0) return showBottomNote(tabiroText(kNoFormText));
  int number = askNumber(tabiroText(kFormNumberPromptText));
  if (number < 0) return;
  FormControl* c = formControl(set, number);
  if (!c) return showBottomNote(tabiroText(kNoSuchControlText));
  showOutcome(doc, actOn(screen, set, c));
}
