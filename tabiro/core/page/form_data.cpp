// The forms file read into a FormSet, the edits on it and the pairs it
// submits. Every field of the file is percent-encoded, so a line splits on
// blanks and each "key=value" is decoded alone.
#include "tabiro/core/page/form_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/url_forms.h"
#include "platform/bounded.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "protocol/moji_side_files.h"
#include "tabiro/core/base/document_record.h"

namespace {

// The value of key in a line of "key=value" words, or null; *length gets
// its length.
const char* fieldOf(const char* line, const char* key, size_t* length) {
  // The value points into the line and isn't terminated at its end, so a caller must go by
  // *length.
  size_t keyLength = strlen(key);
  for (const char* p = line; *p;) {
    while (*p == ' ') ++p;
    const char* end = p + strcspn(p, " ");
    // The length test comes first, so p[keyLength] still lies within this word. For key "name",
    // the word "name=ab" has 7 characters and gives length 7 - 4 - 1 = 2, while "name=" gives 0
    // and a non-null pointer.
    if (size_t(end - p) > keyLength && strncmp(p, key, keyLength) == 0 && p[keyLength] == '=') {
      *length = size_t(end - p) - keyLength - 1;
      return p + keyLength + 1;
    }
    p = end;
  }
  return nullptr;
}

// A missing key and an empty value both give an allocated "", so null here means only that memory
// ran out. The readers below rely on that.
char* decodedField(const char* line, const char* key) {
  size_t length = 0;
  const char* value = fieldOf(line, key, &length);
  return value ? decodeFormField(value, length) : decodeFormField("", 0);
}

bool flagOf(const char* line, const char* key) {
  size_t length = 0;
  const char* value = fieldOf(line, key, &length);
  return value && length == 1 && *value == '1';
}

// The second word: a number, or -1 for "-".
int numberAfterKeyword(const char* line) {
  // Only the first character is tested for the "no number" mark; atoi then stops at the blank
  // after the digits.
  const char* p = strchr(line, ' ');
  if (!p || p[1] == kFormsNoNumber[0]) return -1;
  return atoi(p + 1);
}

void copyField(const char* line, const char* key, char* out, size_t size) {
  char* value = decodedField(line, key);
  boundedCopy(out, size, value ? value : "");
  hostFree(value);
}

// Grows an array of records by one; the new record is zeroed.
template <typename T>
T* appendRecord(T** array, int* count) {
  // The array may move, so no record pointer may be kept across an append. That is why controls
  // name their form and options by index.
  T* grown = static_cast<T*>(hostRealloc(*array, sizeof(T) * size_t(*count + 1)));
  if (!grown) return nullptr;
  *array = grown;
  // The record counts before its fields are filled. Zeroing it at once lets releaseFormSet free a
  // record whose reading stopped halfway.
  T* added = &grown[(*count)++];
  memset(added, 0, sizeof *added);
  return added;
}

bool is(const FormControl* c, const char* type) { return strcmp(c->type, type) == 0; }

// False means no memory; the half-filled form stays in the set and goes with it.
bool readForm(FormSet* set, const char* line) {
  FormInfo* f = appendRecord(&set->forms, &set->formCount);
  if (!f) return false;
  f->action = decodedField(line, kFormsActionKey);
  copyField(line, kFormsMethodKey, f->method, sizeof f->method);
  f->enctype = decodedField(line, kFormsEnctypeKey);
  f->acceptCharset = decodedField(line, kFormsAcceptCharsetKey);
  f->charset = decodedField(line, kFormsCharsetKey);
  return f->action && f->enctype && f->acceptCharset && f->charset;
}

bool readControl(FormSet* set, const char* line) {
  FormControl* c = appendRecord(&set->controls, &set->controlCount);
  if (!c) return false;
  c->number = numberAfterKeyword(line);
  size_t length = 0;
  const char* form = fieldOf(line, kFormsFormKey, &length);
  // A control outside all forms has -1 here, whether the key is missing or holds the "no number"
  // mark.
  c->form = form && *form != kFormsNoNumber[0] ? atoi(form) : -1;
  copyField(line, kFormsTypeKey, c->type, sizeof c->type);
  c->name = decodedField(line, kFormsNameKey);
  // A file control sends only what the user names: the page's value
  // would let it choose a file of his to upload.
  bool pageValue = !is(c, "file");
  c->value = pageValue ? decodedField(line, kFormsValueKey) : decodeFormField("", 0);
  // Decoded a second time instead of shared: edits free and replace value, while defaultValue must
  // survive for resetForm, and both are freed on release.
  c->defaultValue = pageValue ? decodedField(line, kFormsValueKey) : decodeFormField("", 0);
  c->checked = c->defaultChecked = flagOf(line, kFormsCheckedKey);
  c->disabled = flagOf(line, kFormsDisabledKey);
  c->readonly = flagOf(line, kFormsReadonlyKey);
  c->multiple = flagOf(line, kFormsMultipleKey);
  // The options of all selects share one array, and this is where the next one will land. With 5
  // options already read, a select followed by three option lines gets firstOption 5 and
  // optionCount 3, its options being 5, 6 and 7.
  c->firstOption = set->optionCount;
  return c->name && c->value && c->defaultValue;
}

// An option line follows its select's control line.
bool readOption(FormSet* set, const char* line) {
  // An option before any control has no owner and is skipped without failing the file.
  if (set->controlCount == 0) return true;
  FormOption* o = appendRecord(&set->options, &set->optionCount);
  if (!o) return false;
  // Raised only after the append succeeded, so firstOption + k stays within the options array for
  // each k below optionCount.
  set->controls[set->controlCount - 1].optionCount++;
  o->value = decodedField(line, kFormsValueKey);
  o->label = decodedField(line, kFormsLabelKey);
  o->selected = o->defaultSelected = flagOf(line, kFormsSelectedKey);
  return o->value && o->label;
}

bool readRefresh(FormSet* set, const char* line) {
  set->refreshDelay = numberAfterKeyword(line);
  // A later refresh line replaces an earlier one, whose URL must be freed first.
  hostFree(set->refreshUrl);
  set->refreshUrl = decodedField(line, kFormsUrlKey);
  return set->refreshUrl != nullptr;
}

bool startsWith(const char* line, const char* word) {
  size_t n = strlen(word);
  // The blank must follow at once, so a keyword that merely begins with word doesn't match.
  return strncmp(line, word, n) == 0 && line[n] == ' ';
}

// False stops the whole reading, and the readers return it only when memory runs out.
bool readLine(FormSet* set, const char* line) {
  if (startsWith(line, kFormsFormLine)) return readForm(set, line);
  if (startsWith(line, kFormsControlLine)) return readControl(set, line);
  if (startsWith(line, kFormsOptionLine)) return readOption(set, line);
  if (startsWith(line, kFormsRefreshLine)) return readRefresh(set, line);
  return true;  // a line of a later kind
}

// Decided by exclusion, so a type not listed here is edited and sent as a plain text field.
bool isTextLike(const FormControl* c) {
  return !is(c, "checkbox") && !is(c, "radio") && !is(c, "select") && !is(c, "submit") &&
         !is(c, "image") && !is(c, "reset") && !is(c, "button") && !is(c, "hidden") &&
         !is(c, "file") && !is(c, "textarea");
}

bool sameText(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : "") == 0; }

bool replaceText(char** field, const char* text) {
  // Copied before the old text is freed: a failure leaves the field as it was, and text may even
  // point into the field itself.
  char* copy = hostStrdup(text ? text : "");
  if (!copy) return false;
  hostFree(*field);
  *field = copy;
  return true;
}

void writeEncoded(TextStream* out, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Holds one escape without a terminator, so its length goes to textWrite.
    char escape[3];
    if (sideFieldByteKept(*p))
      textPutc(*p, out);
    else
      textWrite(out, escape, percentEscape(*p, escape));
  }
}

bool isButton(const FormControl* c) {
  return is(c, "submit") || is(c, "image") || is(c, "reset") || is(c, "button");
}

// A single select that marks no option shows, and sends, its first.
void chooseFirstOptions(FormSet* set) {
  // Runs once the whole file is read, as a select's options come after its control line.
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl& c = set->controls[i];
    if (!is(&c, "select") || c.multiple || c.optionCount == 0) continue;
    FormOption* options = set->options + c.firstOption;
    bool any = false;
    for (int k = 0; k < c.optionCount; ++k) any = any || options[k].selected;
    // The default is set too, so that resetForm brings back the first option and not an empty
    // choice.
    if (!any) options[0].selected = options[0].defaultSelected = true;
  }
}

}  // namespace

char* decodeFormField(const char* text, size_t length) {
  // Decoding never lengthens a text, so length + 1 is enough: "a%20b" takes 6 bytes, of which 3
  // are filled and the fourth ends the string.
  char* out = static_cast<char*>(hostAlloc(length + 1));
  if (!out) return nullptr;
  out[percentDecode(text, length, out)] = '\0';
  return out;
}

FormSet* readFormSetFrom(TextStream* in) {
  if (!in) return nullptr;
  auto* set = static_cast<FormSet*>(hostAlloc(sizeof(FormSet)));
  bool ok = set != nullptr;
  if (set) {
    memset(set, 0, sizeof *set);
    // Zero would be a valid delay, so "no refresh" needs its own value.
    set->refreshDelay = -1;
  }
  size_t length = 0;
  while (ok) {
    char* line = textReadLine(in, &length);
    if (!line) {
      // A null line is either the end or a read error; only the error sets length to size_t(-1),
      // and then the partial set is dropped.
      ok = length != size_t(-1);
      break;
    }
    ok = readLine(set, line);
    free(line);
  }
  if (!ok) {
    releaseFormSet(set);
    return nullptr;
  }
  chooseFirstOptions(set);
  return set;
}

FormSet* readFormSet(const char* path) {
  TextStream* in = path && *path ? textOpenOwnFile(path) : nullptr;
  if (!in) return nullptr;
  FormSet* set = readFormSetFrom(in);
  textClose(in);
  return set;
}

void releaseFormSet(FormSet* set) {
  if (!set) return;
  for (int i = 0; i < set->formCount; ++i) {
    FormInfo& f = set->forms[i];
    hostFree(f.action);
    hostFree(f.enctype);
    hostFree(f.acceptCharset);
    hostFree(f.charset);
  }
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl& c = set->controls[i];
    hostFree(c.name);
    hostFree(c.value);
    hostFree(c.defaultValue);
  }
  for (int i = 0; i < set->optionCount; ++i) {
    hostFree(set->options[i].value);
    hostFree(set->options[i].label);
  }
  hostFree(set->forms);
  hostFree(set->controls);
  hostFree(set->options);
  hostFree(set->refreshUrl);
  hostFree(set);
}

FormControl* formControl(FormSet* set, int number) {
  // Hidden controls all carry -1, so a negative number must not reach the search.
  if (!set || number < 0) return nullptr;
  for (int i = 0; i < set->controlCount; ++i)
    if (set->controls[i].number == number) return &set->controls[i];
  return nullptr;
}

int setControlValue(FormSet*, FormControl* c, const char* utf8) {
  // Read-only bars typed values alone; toggleControl and chooseOption don't look at it.
  if (!c || c->disabled || c->readonly) return -1;
  if (!isTextLike(c) && !is(c, "textarea") && !is(c, "file")) return -1;
  return replaceText(&c->value, utf8) ? 0 : -1;
}

int toggleControl(FormSet* set, FormControl* c) {
  if (!c || c->disabled) return -1;
  if (is(c, "checkbox")) {
    c->checked = !c->checked;
    return 0;
  }
  if (!is(c, "radio")) return -1;
  // The loop clears c as well, so c is set after it. Choosing a radio button that is already
  // chosen leaves it chosen.
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl& other = set->controls[i];
    if (is(&other, "radio") && other.form == c->form && sameText(other.name, c->name))
      other.checked = false;
  }
  c->checked = true;
  return 0;
}

int chooseOption(FormSet* set, FormControl* c, int index) {
  if (!c || c->disabled || !is(c, "select") || index < 0 || index >= c->optionCount) return -1;
  FormOption* options = set->options + c->firstOption;
  if (c->multiple) {
    options[index].selected = !options[index].selected;
    return 0;
  }
  // Clears the others in the same pass: index 1 of three gives false, true, false.
  for (int i = 0; i < c->optionCount; ++i) options[i].selected = i == index;
  return 0;
}

void resetForm(FormSet* set, int form) {
  if (!set) return;
  for (int i = 0; i < set->controlCount; ++i) {
    FormControl& c = set->controls[i];
    if (c.form != form) continue;
    // The value gets a copy, so both texts stay separately owned. Disabled and read-only controls
    // are reset too.
    replaceText(&c.value, c.defaultValue);
    c.checked = c.defaultChecked;
    for (int k = 0; k < c.optionCount; ++k) {
      FormOption& o = set->options[c.firstOption + k];
      o.selected = o.defaultSelected;
    }
  }
}

int writeFormEdits(const FormSet* set, const char* path) {
  TextStream* out = textOpen(path, "w");
  if (!out) return -1;
  for (int i = 0; set && i < set->controlCount; ++i) {
    const FormControl& c = set->controls[i];
    // Hidden controls have no number for the converter to find them by, and buttons hold no value
    // to show.
    if (c.number < 0 || isButton(&c)) continue;
    if (is(&c, "checkbox") || is(&c, "radio")) {
      textPrintf(out, "%d %s=%d\n", c.number, kEditCheckedKey, c.checked ? 1 : 0);
    } else if (is(&c, "select")) {
      textPrintf(out, "%d %s=", c.number, kEditSelectedKey);
      // Options are numbered within their select: the first and third chosen give "0,2". With none
      // chosen the line is still written, with an empty list.
      const char* comma = "";
      for (int k = 0; k < c.optionCount; ++k) {
        if (!set->options[c.firstOption + k].selected) continue;
        textPrintf(out, "%s%d", comma, k);
        comma = ",";
      }
      textPuts("\n", out);
    } else {
      textPrintf(out, "%d %s=", c.number, kEditValueKey);
      writeEncoded(out, c.value);
      textPuts("\n", out);
    }
  }
  return textClose(out);
}

namespace {

// count is the number of pairs offered, not stored, and may pass max.
struct PairSink {
  FormPair* out;
  int max, count;
};

void addPair(PairSink* sink, const char* name, const char* value, bool isFile = false,
             const char* suffix = "") {
  // With max 2 and three pairs, the first two are stored and count ends at 3. With max 0 nothing
  // is written to out, which only counts. Names and values are borrowed from the set, so the pairs
  // don't outlive an edit of those controls.
  if (sink->count < sink->max) {
    FormPair& p = sink->out[sink->count];
    p.name = name;
    p.value = value;
    p.isFile = isFile;
    boundedCopy(p.suffix, sizeof p.suffix, suffix);
  }
  sink->count++;
}

// An option without a value attribute sends its text; the converter gives
// such an option its label as the value already, so the value is used.
void addControl(const FormSet* set, const FormControl& c, const FormControl* submitter,
                PairSink* sink) {
  if (is(&c, "image")) {
    // Compared by address, so submitter must point into this set's own controls array.
    if (&c != submitter) return;
    // Keyboard activation has no click point: 0,0, as peers send.
    addPair(sink, c.name, "0", false, ".x");
    addPair(sink, c.name, "0", false, ".y");
    return;
  }
  if (!c.name || !*c.name) return;
  if (isButton(&c)) {
    // Reset and plain buttons send nothing, even when given as the submitter.
    if (&c == submitter && is(&c, "submit")) addPair(sink, c.name, c.value);
  } else if (is(&c, "checkbox") || is(&c, "radio")) {
    // A checked box without a value sends "on", as browsers do.
    if (c.checked) addPair(sink, c.name, *c.value ? c.value : "on");
  } else if (is(&c, "select")) {
    for (int k = 0; k < c.optionCount; ++k) {
      const FormOption& o = set->options[c.firstOption + k];
      if (o.selected) addPair(sink, c.name, o.value);
    }
  } else {
    addPair(sink, c.name, c.value, is(&c, "file"));
  }
}

}  // namespace

int formPairs(const FormSet* set, int form, const FormControl* submitter, FormPair* out, int max) {
  PairSink sink{out, max, 0};
  for (int i = 0; set && i < set->controlCount; ++i) {
    const FormControl& c = set->controls[i];
    if (c.form != form || c.disabled) continue;
    addControl(set, c, submitter, &sink);
  }
  return sink.count;
}

bool submitsImplicitly(const FormSet* set, const FormControl* field) {
  if (!set || !field || field->form < 0 || !isTextLike(field)) return false;
  int fields = 0;
  for (int i = 0; i < set->controlCount; ++i) {
    const FormControl& c = set->controls[i];
    if (c.form != field->form) continue;
    // One submit or image button rules this out, even a disabled one.
    if (is(&c, "submit") || is(&c, "image")) return false;
    // Counts field itself, so a total of 1 means it stands alone. Text areas, check boxes and
    // selects don't count.
    if (isTextLike(&c)) ++fields;
  }
  return fields == 1;
}

FormSet* documentForms(Document* doc) {
  if (!doc || doc->kind != kHtmlDocument || !doc->formsPath[0]) return nullptr;
  // Read once, so the user's edits last as long as the document keeps the set. A failed read
  // leaves null, and the next call tries again.
  if (!doc->forms) doc->forms = readFormSet(doc->formsPath);
  return doc->forms;
}
