// Side file lines: percent-encoding, and page text back in its own bytes.
#include "companions/moji/sidefiles.h"

#include <iconv.h>

#include <cstdint>
#include <cstdlib>

#include "common/bytes.h"
#include "common/link_resolution.h"
#include "companions/moji/marks.h"
#include "companions/moji/recode.h"
#include "companions/moji/textcode.h"
#include "platform/cp932.h"
#include "protocol/moji_side_files.h"

// Writes a page's anchors, forms and controls as lines of text, and reads edits to those controls
// back from similar lines. On the way out, anchor names and resolved URLs are first turned from
// UTF-8 into the page's charset by toPageBytes and only then percent-encoded, because the escapes
// stand for single bytes of that charset. formLines settles the page's base before it writes
// anything, since the refresh and the form actions resolve against it. On the way in, parseEdits
// splits the text into lines and readEdit decodes each value after splitting off its key, with no
// charset conversion. The functions share no state beyond their arguments.
std::string percentEncode(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (sideFieldByteKept(b)) {
      out.push_back(ch);
      continue;
    }
    // Three characters with no room for a NUL, so append must be given the length percentEscape
    // returns.
    char escape[3];
    out.append(escape, percentEscape(b, escape));
  }
  return out;
}

namespace {

std::string toCp932Bytes(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    i += readUtf8(utf8.data() + i, utf8.size() - i, &cp);
    uint8_t b[2];
    int n = cp932Encode(cp, b);
    // One '?' stands for the whole character, as i has already moved past all of its UTF-8 bytes.
    if (n == 0) out.push_back('?');
    else out.append(reinterpret_cast<char*>(b), n);
  }
  return out;
}

iconv_t openEncoder(const CharsetChoice& cs) {
  iconv_t cd = iconv_open(cs.name.c_str(), "UTF-8");
  // Some iconv builds may lack the first name, so the wider ISO-2022-JP-2 is tried before giving
  // up. The caller tests for the -1 descriptor and closes any other.
  if (cd == reinterpret_cast<iconv_t>(-1) && cs.kind == Charset::Iso2022Jp) cd = iconv_open("ISO-2022-JP-2", "UTF-8");
  return cd;
}

// Handed to recode as badLength, so that an unwritable character is skipped whole: a three-byte
// kana leaves one '?', not three.
size_t utf8CharacterLength(const char* in, size_t left) {
  uint32_t cp;
  return readUtf8(in, left, &cp);
}

// A character iconv cannot write becomes '?' and the rest goes on.
std::string withIconv(const CharsetChoice& cs, const std::string& utf8) {
  iconv_t cd = openEncoder(cs);
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  Recoding how{"?"};
  how.badLength = utf8CharacterLength;
  recode(cd, utf8.data(), utf8.size(), how, &out);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string toPageBytes(const CharsetChoice& cs, const std::string& utf8) {
  switch (cs.kind) {
    case Charset::Cp932: return toCp932Bytes(utf8);
    // UTF-16 pages share the UTF-8 path, so their URLs and anchor names carry UTF-8 bytes, not
    // two-byte units.
    case Charset::Utf8: case Charset::Utf16Le: case Charset::Utf16Be: return utf8;
    default: return withIconv(cs, utf8);
  }
}

std::string anchorLines(const std::vector<Anchor>& anchors, const CharsetChoice& cs) {
  std::string out;
  for (const Anchor& a : anchors) {
    out += std::to_string(a.row);
    out.push_back(' ');
    out += percentEncode(toPageBytes(cs, a.name));
    out.push_back('\n');
  }
  return out;
}

// ---- forms ---------------------------------------------------------------

namespace {

// Mark placeholders are the renderer's, not the page's text.
std::string withoutMarks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    MarkKind kind;
    uint32_t number;
    // readPlaceholder gives the length of the placeholder at i, or 0 when there is none, in which
    // case one byte is copied.
    if (size_t n = readPlaceholder(s.data() + i, s.size() - i, &kind, &number)) {
      i += n;
      continue;
    }
    out.push_back(s[i++]);
  }
  return out;
}

}  // namespace

// Resolves value against base and returns the result in the page's bytes. An empty value gives
// base itself, and a value resolveLink cannot resolve comes back converted but otherwise as
// written.
std::string resolveUrl(const std::string& value, const CharsetChoice& cs, const std::string& base) {
  if (value.empty()) return base;
  BaseUrl b;
  initBaseUrl(&b);
  if (!base.empty()) setBaseUrl(&b, base.c_str());
  std::string bytes = toPageBytes(cs, value);
  char* url = resolveLink(&b, bytes.data(), bytes.size());
  if (!url) return bytes;
  std::string out = url;
  // resolveLink hands over a malloc'd string, so it is freed once out has its copy.
  free(url);
  return out;
}

std::string pageBase(const FormModel& model, const CharsetChoice& cs, const std::string& url) {
  // The base href may itself be relative, so it is resolved against the page's URL first.
  return model.baseHref.empty() ? url : resolveUrl(withoutMarks(model.baseHref), cs, url);
}

namespace {

// A line being built from its kind and number. add encodes the value but writes the key as it is.
struct Fields {
  std::string line;
  void add(const char* key, const std::string& bytes) {
    line.push_back(' ');
    line += key;
    line.push_back('=');
    line += percentEncode(bytes);
  }
  void flag(const char* key, bool on) { add(key, on ? "1" : "0"); }
};

// 0 is a real number here; only a negative one means there is none.
std::string numberOrDash(int n) { return n < 0 ? kFormsNoNumber : std::to_string(n); }

// The first words of a line: its kind and its number.
std::string lineStart(const char* kind, const std::string& number) {
  return std::string(kind) + " " + number;
}

// Gives one line for the control, then one per option, each repeating the control's number and
// adding the option's index from 0. Names, values and labels do not pass through toPageBytes,
// unlike URLs.
std::string controlLines(const Control& c) {
  Fields f{lineStart(kFormsControlLine, numberOrDash(c.number))};
  f.line += std::string(" ") + kFormsFormKey + "=" + numberOrDash(c.form);
  f.add(kFormsTypeKey, c.type);
  f.add(kFormsNameKey, withoutMarks(c.name));
  f.add(kFormsValueKey, withoutMarks(c.value));
  f.flag(kFormsCheckedKey, c.checked);
  f.flag(kFormsDisabledKey, c.disabled);
  f.flag(kFormsReadonlyKey, c.readonly);
  f.flag(kFormsMultipleKey, c.multiple);
  std::string out = f.line + "\n";
  for (size_t i = 0; i < c.options.size(); ++i) {
    Fields o{lineStart(kFormsOptionLine, numberOrDash(c.number))};
    o.line += std::string(" ") + kFormsIndexKey + "=" + std::to_string(i);
    o.add(kFormsValueKey, withoutMarks(c.options[i].value));
    o.add(kFormsLabelKey, withoutMarks(c.options[i].label));
    o.flag(kFormsSelectedKey, c.options[i].selected);
    out += o.line + "\n";
  }
  return out;
}

}  // namespace

std::string formLines(const FormModel& model, const CharsetChoice& cs, const std::string& url) {
  std::string out;
  std::string base = pageBase(model, cs, url);
  if (model.refresh.meta) {
    Fields f{lineStart(kFormsRefreshLine, std::to_string(model.refresh.seconds))};
    f.add(kFormsUrlKey, resolveUrl(withoutMarks(model.refresh.url), cs, base));
    out += f.line + "\n";
  }
  for (size_t i = 0; i < model.forms.size(); ++i) {
    const Form& form = model.forms[i];
    Fields f{lineStart(kFormsFormLine, std::to_string(i))};
    // An empty action is the page itself, not its base.
    f.add(kFormsActionKey,
          form.action.empty() ? url : resolveUrl(withoutMarks(form.action), cs, base));
    f.add(kFormsMethodKey, form.method);
    f.add(kFormsEnctypeKey, form.enctype);
    f.add(kFormsAcceptCharsetKey, withoutMarks(form.acceptCharset));
    f.add(kFormsCharsetKey, cs.name);
    out += f.line + "\n";
  }
  for (const Control& c : model.controls) out += controlLines(c);
  return out;
}

// ---- edits ---------------------------------------------------------------

namespace {

bool percentDecode(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') { out->push_back(in[i]); continue; }
    int byte = percentEscapedByte(in.c_str() + i);  // the string's NUL ends an escape cut short
    if (byte < 0) return false;
    out->push_back(static_cast<char>(byte));
    // The loop's own step covers the third character of the escape.
    i += 2;
  }
  return true;
}

bool readCount(const std::string& s, size_t* v) {
  // Nine digits at most keeps the value at 999999999 or below, which fits the int readEdit casts
  // it to.
  if (s.empty() || s.size() > 9) return false;
  *v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    *v = *v * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

// Reads "0,2" as {0, 2}. An empty string is accepted as an empty list, so "selected=" is an edit
// with nothing selected, while "1,,2" fails on its empty piece.
bool readIndexes(const std::string& s, std::vector<size_t>* out) {
  out->clear();
  size_t from = 0;
  while (from < s.size()) {
    size_t comma = s.find(',', from);
    if (comma == std::string::npos) comma = s.size();
    size_t v;
    if (!readCount(s.substr(from, comma - from), &v)) return false;
    out->push_back(v);
    from = comma + 1;
    // Without this test "1," would end the loop and pass as {1}.
    if (comma + 1 == s.size()) return false;  // a comma at the end
  }
  return true;
}

// Splits at the first blank and then the first '=', so "3 value=a=b" gives control 3 the value
// "a=b". The value is decoded before the key is looked at, so a bad escape fails the line whatever
// its key.
bool readEdit(const std::string& line, FormEdit* e) {
  size_t blank = line.find(' ');
  size_t number;
  if (blank == std::string::npos || !readCount(line.substr(0, blank), &number)) return false;
  e->number = static_cast<int>(number);
  std::string field = line.substr(blank + 1);
  size_t eq = field.find('=');
  if (eq == std::string::npos) return false;
  std::string key = field.substr(0, eq), value;
  if (!percentDecode(field.substr(eq + 1), &value)) return false;
  if (key == kEditValueKey) {
    e->kind = FormEdit::Value;
    e->value = value;
    return true;
  }
  if (key == kEditCheckedKey && (value == "0" || value == "1")) {
    e->kind = FormEdit::Checked;
    e->checked = value == "1";
    return true;
  }
  if (key == kEditSelectedKey) {
    e->kind = FormEdit::Selected;
    return readIndexes(value, &e->selected);
  }
  return false;
}

}  // namespace

// Returns 0, or -1 at the first line that cannot be read, with error set and edits still holding
// those read before it. Blank lines are skipped but counted, so the number reported matches the
// text.
int parseEdits(const std::string& text, std::vector<FormEdit>* edits, std::string* error) {
  edits->clear();
  size_t from = 0;
  for (int lineNumber = 1; from < text.size(); ++lineNumber) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(from, nl - from);
    from = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    FormEdit e;
    if (!readEdit(line, &e)) {
      *error = "line " + std::to_string(lineNumber) + ": not N value=, N checked= or N selected=";
      return -1;
    }
    edits->push_back(std::move(e));
  }
  return 0;
}
