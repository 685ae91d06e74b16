// Command FormField. The dialog stands on the bottom line over the page,
// so the controls' numbers stay in view; only the new rendering is made
// with the display suspended, and the view reads it from the place it
// put away.
#include "tabiro/core/session/form_field.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/bounded.h"
#include "platform/memory.h"
#include "platform/text_builder.h"
#include "platform/text_code.h"
#include "platform/utf8.h"
#include "tabiro/console/line_editor.h"
#include "tabiro/console/screen.h"
#include "tabiro/core/page/content.h"
#include "tabiro/core/page/document.h"
#include "tabiro/core/page/form_data.h"
#include "tabiro/core/page/form_encoding.h"
#include "tabiro/core/base/history_item.h"
#include "tabiro/core/fetch/local_reach.h"
#include "tabiro/core/session/screens.h"
#include "tabiro/core/session/loading.h"
#include "tabiro/texts.h"
#include "tabiro/viewer/bottom_line.h"
#include "tabiro/viewer/dialogs.h"
#include "tabiro/viewer/view_table.h"

namespace {

// The field's text on the bottom line; it scrolls on when longer.
constexpr int kFieldCapacity = 4096;
constexpr int kPromptMax = 80;      // a prompt stands on the bottom row
// A text area's line break on the one-line editor: a pilcrow (CP932 81F7).
constexpr uint32_t kLineBreakMark = 0x00B6;
constexpr int kMaxPairs = 1024;  // more controls in one form than any page has

bool is(const FormControl* c, const char* type) { return strcmp(c->type, type) == 0; }

// The note for a file that cannot be sent, fit to the bottom line: the
// reason first, so a long path is what the cut takes.
const char* fileNote(const char* utf8Path, int error) {
  static char note[kFieldCapacity];
  char* path = formTextForConsole(utf8Path);
  const char* why = error == EINVAL ? tabiroText(kNotRegularFileText) : errorReasonText(error);
  snprintf(note, sizeof note, tabiroText(kFileNotSentText), why, path ? path : "");
  hostFree(path);
  note[hostColumnsCut(note, screenTextColumns())] = '\0';
  return note;
}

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

// A boundary no body holds by chance: the time and a counter in hex.
void makeBoundary(char* out, size_t size) {
  static unsigned counter = 0;
  snprintf(out, size, "----TabiroForm%08lx%04x", static_cast<unsigned long>(time(nullptr)),
           ++counter & 0xFFFF);
}

// The action without its query or fragment, then "?" and the query.
char* getUrl(const char* action, const FormBody& body) {
  TextBuilder t;
  builderPut(&t, action, strcspn(action, "?#"));
  builderPutByte(&t, '?');
  builderPut(&t, body.bytes, body.length);
  return builderTake(&t);
}

// The submission's item, or null with *note set when a named file
// cannot be sent or a page of the network aims it at a local file.
HistoryItem* submissionItem(const Document* doc, const FormInfo& form, const FormPair* pairs,
                            int count, const char** note) {
  if (localReach(doc->url, form.action, kReachByForm) == kReachRefused) {
    *note = tabiroText(kLocalRefusedText);
    return nullptr;
  }
  const char* charset = formCharset(&form);
  bool post = strcmp(form.method, "post") == 0;
  bool multipart = post && strncmp(form.enctype, "multipart/form-data", 19) == 0;
  FormBody body{};
  int rc;
  if (multipart) {
    char boundary[40];
    makeBoundary(boundary, sizeof boundary);
    rc = encodeMultipart(pairs, count, charset, boundary, &body);
  } else {
    rc = encodeUrlencoded(pairs, count, charset, &body);
  }
  if (rc == kFormFileUnreadable) *note = fileNote(body.unreadableFile, body.fileError);
  if (rc != kFormEncoded) return nullptr;
  HistoryItem* item = nullptr;
  if (post) {
    PostBody sent{body.type, body.bytes, body.length};
    item = makePostItem(form.action, doc->url, &sent);
  } else {
    char* url = getUrl(form.action, body);
    item = url ? makeHistoryItem(url, doc->url) : nullptr;
    hostFree(url);
  }
  releaseFormBody(&body);
  return item;
}

// Builds the submission and loads its answer into the screen; false when
// nothing was sent (*note says why when there is more to say than that).
// The view is gone afterwards.
bool submit(Screen* screen, FormSet* set, int form, const FormControl* submitter,
            const char** note) {
  if (form < 0 || form >= set->formCount || strcmp(set->forms[form].method, "dialog") == 0)
    return false;
  static FormPair pairs[kMaxPairs];
  int count = formPairs(set, form, submitter, pairs, kMaxPairs);
  if (count > kMaxPairs) return false;
  HistoryItem* item = submissionItem(screen->document, set->forms[form], pairs, count, note);
  if (!item) return false;
  loadItem(screen, item, 0);  // shows the answer when it is done
  releaseHistoryItem(item);
  return true;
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
  return submit(screen, set, c->form, c, &note) ? done(kSubmitted) : noted(kNothing, note);
}

Act edited(Screen* screen, FormSet* set, FormControl* c) {
  const char* note = nullptr;
  if (editText(set, c, &note) != kEditTaken) return noted(kNothing, note);
  if (submitsImplicitly(set, c) && submit(screen, set, c->form, nullptr, &note))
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

char* formTextForConsole(const char* utf8) {
  TextBuilder t;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
  size_t n = strlen(reinterpret_cast<const char*>(s));
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    size_t length = utf8Decode(s + i, n - i, &cp);
    i += length ? length : utf8BadLength(s + i, n - i);
    if (cp == '\r') continue;
    if (cp == '\n') cp = kLineBreakMark;
    uint8_t out[kTextCharMax];
    size_t bytes = textEncodeChar(hostTextCode(), cp, out);
    if (bytes == 0) {
      out[0] = '?';
      bytes = 1;
    }
    builderPut(&t, reinterpret_cast<const char*>(out), bytes);
  }
  return builderTake(&t);
}

char* formTextFromConsole(const char* sjis) {
  TextBuilder t;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis ? sjis : "");
  size_t n = strlen(reinterpret_cast<const char*>(s));
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    i += textDecodeChar(hostTextCode(), s + i, n - i, &cp);
    if (cp == kTextNoChar) cp = '?';
    if (cp == kLineBreakMark) cp = '\n';
    char out[4];
    builderPut(&t, out, size_t(utf8Encode(cp, out)));
  }
  return builderTake(&t);
}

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
