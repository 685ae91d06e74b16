// Forms from the tree. A control belongs to the form its form attribute
// names, else to the form around it, else to the form whose start tag came
// before it with no </form> between: the parser closes a form opened
// inside a table at once, but the controls after it still belong to it.
#include "companions/moji/forms.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "companions/moji/nodes.h"

namespace {

// Builds the form model of a parsed page and applies edits to it. collectForms() reads the head's
// base and refresh, walks the tree for shown forms and controls, sorts both by source offset, then
// turns each into a Form or a Control. A control refers to its form by index in the sorted order,
// so owners are looked up only after sorting. applyEdits() later finds controls by the numbers
// collectForms() gave them and checks each edit against the control's type before changing it.
bool isTag(const GumboNode* n, GumboTag tag) {
  return n && n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag;
}

std::string lower(const char* s) {
  std::string out = s ? s : "";
  for (char& c : out) c = asciiLower(c);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Runs of white space as one space, none at the ends (option texts).
std::string collapsed(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (!isBlank(c)) out.push_back(c);
    else if (!out.empty() && out.back() != ' ') out.push_back(' ');
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Appends text in tree order, unchanged; comments and other node kinds add nothing.
void textOf(const GumboNode* n, std::string* out) {
  if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
    out->append(n->v.text.text);
    return;
  }
  if (n->type != GUMBO_NODE_ELEMENT) return;
  const GumboVector& kids = n->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) textOf(static_cast<const GumboNode*>(kids.data[i]), out);
}

std::string textOf(const GumboNode* n) {
  std::string s;
  textOf(n, &s);
  return s;
}

std::string attrText(const GumboNode* n, const char* name) {
  const char* v = attr(n, name);
  return v ? v : "";
}

// Types the page may give an input; any other is a text field.
constexpr const char* kInputTypes[] = {
    "hidden", "text", "search", "tel", "url", "email", "password", "date", "month", "week",
    "time", "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
    "submit", "image", "reset", "button",
};

std::string inputType(const GumboNode* n) {
  std::string t = lower(attr(n, "type"));
  for (const char* k : kInputTypes)
    if (t == k) return t;
  return "text";
}

std::string buttonType(const GumboNode* n) {
  std::string t = lower(attr(n, "type"));
  return t == "reset" || t == "button" ? t : "submit";
}

FormOption optionOf(const GumboNode* o) {
  FormOption f;
  std::string text = collapsed(textOf(o));
  const char* value = attr(o, "value");
  const char* label = attr(o, "label");
  // An empty value attribute still counts and gives an empty value, while an empty label falls
  // back to the text.
  f.value = value ? value : text;
  f.label = label && *label ? label : text;
  f.selected = attr(o, "selected") != nullptr;
  return f;
}

// A select of one line shows one option: the first the page chose, else
// the first; a list that takes several keeps what the page chose.
void selectDefaults(const GumboNode* n, Control* c) {
  for (const GumboNode* o : selectOptions(n)) c->options.push_back(optionOf(o));
  if (c->multiple) return;
  bool chosen = false;
  // The assignment inside the condition marks the first hit, and later ones then fail on !chosen:
  // false, true, true becomes false, true, false.
  for (FormOption& o : c->options) o.selected = o.selected && !chosen && (chosen = true);
  if (!chosen && !c->options.empty()) c->options[0].selected = true;
}

// Only a control's own kind of element counts.
bool isControl(const GumboNode* n) {
  // An element of the same name inside SVG or MathML is not a control.
  if (n->type != GUMBO_NODE_ELEMENT || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  GumboTag t = n->v.element.tag;
  return t == GUMBO_TAG_INPUT || t == GUMBO_TAG_SELECT || t == GUMBO_TAG_TEXTAREA || t == GUMBO_TAG_BUTTON;
}

bool isRefresh(const GumboNode* n, Refresh* r) {
  if (!isTag(n, GUMBO_TAG_META) || n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML ||
      strcasecmp(attrText(n, "http-equiv").c_str(), "refresh"))
    return false;
  if (!refreshOf(rawAttr(n, "content"), &r->seconds, &r->url)) return false;
  r->meta = n;
  return true;
}

struct FormSpan {
  const GumboNode* node;
  // Byte offsets into the page source; both are negative when sourceOffset() gives a negative one
  // for the form.
  long start, end;  // the form's start tag, and the </form> that ends its reach
};

// Where the first </form> after offset starts, or the end of the text.
long formEnd(const char* source, size_t length, long from) {
  const char* p = source + from;
  const char* end = source + length;
  for (; (p = static_cast<const char*>(std::memchr(p, '<', end - p))); ++p)
    if (end - p >= 6 && strncasecmp(p, "</form", 6) == 0) return p - source;
  return static_cast<long>(length);
}

struct Collector {
  FormModel* model;
  const char* source;
  size_t length;
  std::vector<FormSpan> spans;                 // page order
  std::vector<const GumboNode*> controls;      // tree order

  // One pass over the tree, which on a big page costs more in memory
  // reads than in work: the forms and controls of the shown content, and
  // the first refresh with a URL in page order, wherever it stands (pages
  // that redirect often put it in the body, and browsers follow it
  // there). A template's content is no part of the page.
  struct Visit {
    const GumboNode* node;
    bool shown;     // forms and controls count here
    bool refresh;   // a refresh counts here
  };

  void walk(const GumboNode* root) {
    std::vector<Visit> stack{{root, true, true}};
    while (!stack.empty()) {
      Visit v = stack.back();
      stack.pop_back();
      const GumboNode* n = v.node;
      bool element = n->type == GUMBO_NODE_ELEMENT;
      if (!element && n->type != GUMBO_NODE_DOCUMENT) continue;
      bool refresh = v.refresh && !model->refresh.meta && element && !isTag(n, GUMBO_TAG_TEMPLATE);
      if (Refresh r; refresh && isRefresh(n, &r)) {
        model->refresh = std::move(r);
        refresh = false;
      }
      bool shown = v.shown && (!element || shownElement(n));
      if (shown && isTag(n, GUMBO_TAG_FORM)) {
        long at = sourceOffset(n);
        spans.push_back(FormSpan{n, at, at < 0 ? at : formEnd(source, length, at)});
      }
      if (shown && isControl(n)) {
        controls.push_back(n);
        shown = isTag(n, GUMBO_TAG_BUTTON);  // a select's options are read with it
      }
      if (!shown && !refresh) continue;
      const GumboVector& kids = element ? n->v.element.children : n->v.document.children;
      for (unsigned i = kids.length; i-- > 0;)
        stack.push_back(Visit{static_cast<const GumboNode*>(kids.data[i]), shown, refresh});
    }
  }

  int formIndex(const GumboNode* form) const {
    for (size_t i = 0; i < spans.size(); ++i)
      if (spans[i].node == form) return static_cast<int>(i);
    return -1;
  }

  int ownerOf(const GumboNode* n) const {
    if (const char* id = attr(n, "form")) {
      for (size_t i = 0; i < spans.size(); ++i) {
        const char* fid = attr(spans[i].node, "id");
        if (fid && !std::strcmp(fid, id)) return static_cast<int>(i);
      }
      // A form attribute that names no collected form leaves the control without an owner; neither
      // the form around it nor the one before it is tried.
      return -1;
    }
    for (const GumboNode* p = n->parent; p; p = p->parent)
      if (isTag(p, GUMBO_TAG_FORM)) return formIndex(p);
    long at = sourceOffset(n);
    // The last form starting before the control decides, which needs spans sorted by start. With
    // forms at 100 to 300 and 400 to 600, a control at 350 is past the first end and gets -1, and
    // one at 450 gets 1.
    int owner = -1;
    for (size_t i = 0; i < spans.size() && spans[i].start >= 0 && spans[i].start < at; ++i)
      owner = at < spans[i].end ? static_cast<int>(i) : -1;
    return owner;
  }
};

}  // namespace

// Null for a node that was not collected. The pointer goes into the controls vector, so it holds
// only until that vector grows.
const Control* FormModel::find(const GumboNode* n) const {
  auto it = byNode.find(n);
  return it == byNode.end() ? nullptr : &controls[it->second];
}

// Goes down through groups such as optgroup but not into an option. The order here is the order of
// Control::options, whose indexes an edit selects by.
std::vector<const GumboNode*> selectOptions(const GumboNode* select) {
  std::vector<const GumboNode*> options;
  std::vector<const GumboNode*> stack{select};
  while (!stack.empty()) {
    const GumboNode* e = stack.back();
    stack.pop_back();
    if (e->type != GUMBO_NODE_ELEMENT) continue;
    if (isTag(e, GUMBO_TAG_OPTION)) { options.push_back(e); continue; }
    const GumboVector& kids = e->v.element.children;
    for (unsigned i = kids.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(kids.data[i]));
  }
  return options;
}

Control controlOf(const GumboNode* n) {
  Control c;
  c.node = n;
  c.name = attrText(n, "name");
  c.disabled = attr(n, "disabled") != nullptr;
  c.readonly = attr(n, "readonly") != nullptr;
  switch (n->v.element.tag) {
    case GUMBO_TAG_INPUT:
      c.type = inputType(n);
      // A file control holds only the file the user names, never the page's.
      c.value = c.type == "file" ? "" : attrText(n, "value");
      c.checked = attr(n, "checked") != nullptr;
      if ((c.type == "checkbox" || c.type == "radio") && !attr(n, "value")) c.value = "on";
      break;
    case GUMBO_TAG_TEXTAREA:
      c.type = "textarea";
      c.value = textOf(n);
      break;
    case GUMBO_TAG_SELECT:
      c.type = "select";
      c.multiple = attr(n, "multiple") != nullptr;
      selectDefaults(n, &c);
      break;
    default:
      c.type = buttonType(n);
      c.value = attrText(n, "value");
      break;
  }
  return c;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The seconds are clamped to this after each digit, so a long run of digits stays at 1073741824.
constexpr long kMaxSeconds = 1L << 30;

// The head's first base: the parser leaves it where it stands.
void headBase(const GumboNode* root, FormModel* model) {
  const GumboNode* head = nullptr;
  const GumboVector& top = root->v.element.children;
  for (unsigned i = 0; i < top.length && !head; ++i)
    if (isTag(static_cast<const GumboNode*>(top.data[i]), GUMBO_TAG_HEAD)) head = static_cast<const GumboNode*>(top.data[i]);
  if (!head) return;
  const GumboVector& kids = head->v.element.children;
  for (unsigned i = 0; i < kids.length; ++i) {
    const GumboNode* k = static_cast<const GumboNode*>(kids.data[i]);
    if (isTag(k, GUMBO_TAG_BASE) && attr(k, "href")) {
      model->baseHref = rawAttr(k, "href");
      return;
    }
  }
}

}  // namespace

bool refreshOf(const std::string& content, long* seconds, std::string* url) {
  size_t p = 0, n = content.size();
  auto skipSpaces = [&] { while (p < n && isSpace(content[p])) ++p; };
  skipSpaces();
  long s = 0;
  size_t digits = p;
  while (p < n && isDigit(content[p])) s = std::min(kMaxSeconds, s * 10 + (content[p++] - '0'));
  if (p == digits && (p == n || content[p] != '.')) return false;
  while (p < n && (isDigit(content[p]) || content[p] == '.')) ++p;
  if (p == n || (content[p] != ';' && content[p] != ',' && !isSpace(content[p]))) return false;
  skipSpaces();
  if (p < n && (content[p] == ';' || content[p] == ',')) ++p;
  skipSpaces();
  size_t whole = p;  // "url" that is not "url=" is part of the URL
  auto letter = [&](char c) {
    if (p >= n || asciiLower(content[p]) != c) return false;
    ++p;
    return true;
  };
  if (letter('u')) {
    if (!letter('r') || !letter('l')) p = whole;
    else {
      skipSpaces();
      if (p < n && content[p] == '=') {
        ++p;
        skipSpaces();
      } else {
        p = whole;
      }
    }
  }
  char quote = p < n && (content[p] == '"' || content[p] == '\'') ? content[p++] : 0;
  std::string u = content.substr(p);
  if (quote && u.find(quote) != std::string::npos) u.resize(u.find(quote));
  u = trimmed(u);
  if (u.empty()) return false;
  *seconds = s;
  *url = std::move(u);
  return true;
}

void collectForms(const GumboNode* root, const char* source, size_t sourceLength, FormModel* model) {
  Collector k{model, source, sourceLength, {}, {}};
  headBase(root, model);
  k.walk(root);
  // Page order: content the parser moved out of a table stands where it was.
  auto byOffset = [](const FormSpan& a, const FormSpan& b) { return a.start < b.start; };
  std::stable_sort(k.spans.begin(), k.spans.end(), byOffset);
  std::stable_sort(k.controls.begin(), k.controls.end(),
                   [](const GumboNode* a, const GumboNode* b) { return sourceOffset(a) < sourceOffset(b); });
  for (const FormSpan& s : k.spans) {
    Form f;
    f.action = trimmed(rawAttr(s.node, "action"));
    std::string method = lower(attr(s.node, "method"));
    f.method = method == "post" || method == "dialog" ? method : "get";
    std::string enctype = lower(attr(s.node, "enctype"));
    f.enctype = enctype == "multipart/form-data" || enctype == "text/plain" ? enctype : "application/x-www-form-urlencoded";
    f.acceptCharset = attrText(s.node, "accept-charset");
    model->forms.push_back(std::move(f));
  }
  int number = 0;
  for (const GumboNode* n : k.controls) {
    Control c = controlOf(n);
    c.form = k.ownerOf(n);
    if (c.type != "hidden") c.number = number++;
    model->byNode.emplace(n, model->controls.size());
    model->controls.push_back(std::move(c));
  }
}

namespace {

// A file control's text is the path the user named, shown before it is sent.
bool takesText(const Control& c) {
  return c.type != "checkbox" && c.type != "radio" && c.type != "select" && c.type != "hidden" &&
         c.type != "submit" && c.type != "image" && c.type != "reset" && c.type != "button";
}

int applyOne(const FormEdit& e, Control* c, std::string* error) {
  std::string what = "control " + std::to_string(e.number);
  switch (e.kind) {
    case FormEdit::Value:
      if (!takesText(*c)) {
        *error = what + " (" + c->type + ") takes no value";
        return -1;
      }
      c->value = e.value;
      return 0;
    case FormEdit::Checked:
      if (c->type != "checkbox" && c->type != "radio") {
        *error = what + " (" + c->type + ") cannot be checked";
        return -1;
      }
      c->checked = e.checked;
      return 0;
    case FormEdit::Selected:
      if (c->type != "select") {
        *error = what + " (" + c->type + ") has no options";
        return -1;
      }
      // Counts entries, not distinct ones, so {1, 1} is refused. An empty list passes and leaves
      // nothing selected.
      if (!c->multiple && e.selected.size() > 1) {
        *error = what + " takes one option";
        return -1;
      }
      // Every index is checked before the old choice is cleared, so a refused edit leaves the
      // select as it was.
      for (size_t i : e.selected)
        if (i >= c->options.size()) {
          *error = what + " has no option " + std::to_string(i);
          return -1;
        }
      for (FormOption& o : c->options) o.selected = false;
      for (size_t i : e.selected) c->options[i].selected = true;
      return 0;
  }
  return 0;
}

}  // namespace

// Edits run in order and stop at the first one refused; those before it stay applied.
int applyEdits(const std::vector<FormEdit>& edits, FormModel* model, std::string* error) {
  // collectForms() counts up from 0 in vector order without gaps, so a position here equals the
  // control's number. The pointers hold because no control is added while edits run.
  std::vector<Control*> numbered;
  for (Control& c : model->controls)
    if (c.number >= 0) numbered.push_back(&c);
  for (const FormEdit& e : edits) {
    if (e.number < 0 || static_cast<size_t>(e.number) >= numbered.size()) {
      *error = "no control " + std::to_string(e.number) + " on the page";
      return -1;
    }
    if (applyOne(e, numbered[e.number], error) != 0) return -1;
  }
  return 0;
}
