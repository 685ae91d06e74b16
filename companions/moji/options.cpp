#include "companions/moji/options.h"

#include <cstdlib>

#include "common/bytes.h"

namespace {

std::vector<std::string> splitBlanks(const std::string& s) {
  std::vector<std::string> words;
  std::string w;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) {
        words.push_back(w);
        w.clear();
      }
    } else {
      w.push_back(c);
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// The number after the letter, within [lo, hi]; false when it is none.
bool number(const std::string& w, long lo, long hi, long* v) {
  if (w.size() < 3) return false;
  char* end = nullptr;
  long n = std::strtol(w.c_str() + 2, &end, 10);
  if (*end != '\0' || n < lo || n > hi) return false;
  *v = n;
  return true;
}

// The last word is the page unless it reads as an option (a page path
// such as /tmp/x.htm starts with a slash too).
bool looksLikeOption(const std::string& w) {
  if (w.size() < 2) return false;
  char l = asciiUpper(w[1]);
  if (w.size() == 2) return w[1] == '?' || l == 'H' || l == 'A' || l == 'F' || l == 'T';
  if (l != 'O' && l != 'G' && l != 'Q' && l != 'W') return false;
  for (size_t i = 2; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  return true;
}

int option(const std::string& w, MojiOptions* o, std::string* error) {
  long v = 0;
  char letter = w.size() < 2 ? 0 : asciiUpper(w[1]);
  bool ok = false;
  switch (letter) {
    case 'O': ok = number(w, 0, 2, &v); if (ok) o->output = static_cast<OutputCode>(v); break;
    case 'G': ok = number(w, 0, 3, &v) && (v == 0 || v == 3); if (ok) o->ruling = static_cast<int>(v); break;
    case 'Q': ok = number(w, 0, 1, &v); if (ok) o->quiet = v == 1; break;
    case 'W': ok = number(w, kMinWidth, kMaxWidth, &v); if (ok) o->width = static_cast<size_t>(v); break;
    case 'A': ok = w.size() == 2; o->anchors = ok; break;
    case 'F': ok = w.size() == 2; o->forms = ok; break;
    case 'T': ok = w.size() == 2; o->text = ok; break;
    case 'C': ok = w.size() > 2; if (ok) o->declared = w.substr(2); break;
    case 'B': ok = w.size() > 2; if (ok) o->base = w.substr(2); break;
    case 'V': ok = w.size() > 2; if (ok) o->edits = w.substr(2); break;
    case '?': case 'H': ok = w.size() == 2; o->help = ok; break;
    default: break;
  }
  if (!ok) *error = "bad option " + w + " (moji /? lists the options)";
  return ok ? 0 : -1;
}

}  // namespace

int parseOptions(const std::vector<std::string>& args, MojiOptions* out, std::string* error) {
  MojiOptions o;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool whole = i + 1 < args.size() && a.size() > 2 && a[0] == '/' && (asciiUpper(a[1]) == 'B' || asciiUpper(a[1]) == 'V');
    if (whole) { words.push_back(a); continue; }
    for (std::string& w : splitBlanks(a)) words.push_back(std::move(w));
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    bool last = i + 1 == words.size();
    if (w == "-h" || w == "--help") { o.help = true; continue; }
    if (w[0] == '/' && (!last || looksLikeOption(w))) {
      if (option(w, &o, error) != 0) return -1;
      continue;
    }
    if (!last) { *error = "unexpected argument " + w + " before the page"; return -1; }
    o.input = w;
  }
  if (!o.help && o.input.empty()) { *error = "no page given (moji /? lists the options)"; return -1; }
  *out = o;
  return 0;
}

const char* usageText() {
  return "usage: moji [options] PAGE\n"
         "Lays out the HTML page PAGE as text and writes it as __HTML__.TXT\n"
         "in the same directory, the page title first as \"TITLE : \".\n"
         "Options (one argument or several, split on blanks):\n"
         "  /O0  output in Shift_JIS (default)   /O1  EUC-JP   /O2  UTF-8\n"
         "  /G3  rule tables with JIS box drawing (default)   /G0  with ASCII\n"
         "  /Q1  quiet (default)   /Q0  report the character set on standard error\n"
         "  /Wn  line width n, 20 to 79 (default 79)\n"
         "  /A   also write __ANCH__: the 0-based row of every id and <a name>\n"
         "  /F   also write __FORM__: the forms and their numbered controls\n"
         "       (/A or /F also write __CSET__: the page's character set)\n"
         "  /BURL  the page's URL, the base of the form actions\n"
         "  /VFILE  show the controls with the values in FILE (N value=, N checked=,\n"
         "         N selected=)\n"
         "  /T   PAGE is a plain text: write it as Shift_JIS to __TEXT__.TXT;\n"
         "       a text that is Shift_JIS already is left as it is (status 3)\n"
         "  /CCHARSET  the text's declared character set (its Content-Type charset)\n"
         "  /?   this text\n";
}
