/*
 * Turns the command line into a MojiOptions. Arguments are first cut into words at blanks, then
 * each slash word is looked up by its letter in the shared option table, checked for the form its
 * row asks, and stored by a switch that also checks number ranges. The last word is the page
 * unless it reads as an option. Errors come back as -1 with a one-line message. The base URL file
 * is just named during parsing; readBaseFile opens it afterwards and puts its first line in the
 * base field.
 */
#include "companions/moji/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "protocol/moji_options.h"
#include "common/program_info.h"
#include "platform/file.h"

namespace {

// Runs of blanks and blanks at either end give no empty words, so the parser may look at a word's
// first character freely. An empty argument vanishes.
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
  // A value needs at least one character after the slash and the letter: /W is refused here, /W80
  // goes on to give 80.
  if (w.size() < 3) return false;
  char* end = nullptr;
  long n = std::strtol(w.c_str() + 2, &end, 10);
  // A leftover character refuses /W80x. A number too big for long comes back from strtol as the
  // largest or smallest long, which the range then refuses.
  if (*end != '\0' || n < lo || n > hi) return false;
  *v = n;
  return true;
}

// Looks at the second character alone, in either case, so /w80 and /W80 find the same row. That
// the word starts with a slash is for the callers to check.
const MojiOptionRow* rowOf(const std::string& w) {
  return w.size() < 2 ? nullptr : mojiOptionFor(asciiUpper(w[1]));
}

// Starts after the slash and the letter; a word of two characters passes with nothing checked, so
// the caller deals with that length first.
bool allDigits(const std::string& w) {
  for (size_t i = 2; i < w.size(); ++i)
    if (!isAsciiDigit(w[i])) return false;
  return true;
}

// The last word is the page unless it reads as an option (a page path
// such as /tmp/x.htm starts with a slash too): a bare option, or one
// that takes a number and has one.
bool looksLikeOption(const std::string& w) {
  // As the last word, /W80 is an option, while /tmp/x.htm finds a row for its letter but is
  // neither two characters long nor all digits after it, so it is the page. An option taking the
  // rest of its word is never recognized in last place, because its value could be any path.
  const MojiOptionRow* row = rowOf(w);
  if (!row) return false;
  if (w.size() == 2) return row->value == kMojiBare;
  return row->value == kMojiNumber && allDigits(w);
}

// The option's value has the form its row says; a number is checked
// against its range when it is taken.
bool formOk(const MojiOptionRow& row, const std::string& w) {
  // A number row passes here even without digits, as number() refuses that later. Other options
  // with a value need at least one character of it.
  return row.value == kMojiBare ? w.size() == 2 : row.value == kMojiNumber || w.size() > 2;
}

// Stores one option in its field, or returns false and leaves the options as they were. The
// substr(2) cases count on formOk having seen a value.
bool take(MojiOption option, const std::string& w, MojiOptions* o) {
  long v = 0;
  switch (option) {
    case kMojiOutputCode:
      if (!number(w, 0, 2, &v)) return false;
      o->output = static_cast<OutputCode>(v);
      return true;
    case kMojiRuling:
      // The range alone would let 1 and 2 through; the only rulings taken are 0 and 3.
      if (!number(w, 0, 3, &v) || (v != 0 && v != 3)) return false;
      o->ruling = static_cast<int>(v);
      return true;
    case kMojiQuiet:
      if (!number(w, 0, 1, &v)) return false;
      o->quiet = v == 1;
      return true;
    case kMojiWidth:
      if (!number(w, kMinWidth, kMaxWidth, &v)) return false;
      o->width = static_cast<size_t>(v);
      return true;
    case kMojiAmbiguous:
      if (!number(w, 1, 2, &v)) return false;
      o->ambiguousWidth = static_cast<int>(v);
      return true;
    case kMojiAnchors: o->anchors = true; return true;
    case kMojiForms: o->forms = true; return true;
    case kMojiAttributes: o->attributes = true; return true;
    case kMojiText: o->text = true; return true;
    case kMojiHelp: o->help = true; return true;
    case kMojiDeclared: o->declared = w.substr(2); return true;
    case kMojiBase: o->base = w.substr(2); return true;
    case kMojiBaseFile: o->baseFile = w.substr(2); return true;
    case kMojiEdits: o->edits = w.substr(2); return true;
    case kMojiUnpack: o->unpackTo = w.substr(2); return true;
    // The count is no option: it leaves the switch and is refused.
    case kMojiOptionCount: break;
  }
  return false;
}

int option(const std::string& w, MojiOptions* o, std::string* error) {
  const MojiOptionRow* row = rowOf(w);
  // The order matters: formOk needs a row, and take needs a word of the right form.
  bool ok = row && formOk(*row, w) && take(row->option, w, o);
  if (!ok) *error = "bad option " + w + " (moji /? lists the options)";
  return ok ? 0 : -1;
}

// An option that takes the rest of its argument, blanks and all.
bool takesWholeArgument(const std::string& a) {
  // Reading a[0] is fine for an empty argument, where std::string gives a null character.
  const MojiOptionRow* row = a[0] == '/' ? rowOf(a) : nullptr;
  return row && row->value == kMojiRest && a.size() > 2;
}

}  // namespace

// Fills a local copy and hands it over only at the end, so a failed parse leaves *out untouched.
int parseOptions(const std::vector<std::string>& args, MojiOptions* out, std::string* error) {
  MojiOptions o;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The last argument is always split, since it may hold the options and the page together: "/O2
    // /W100 p.htm" gives three words.
    bool whole = i + 1 < args.size() && takesWholeArgument(a);
    if (whole) { words.push_back(a); continue; }
    for (std::string& w : splitBlanks(a)) words.push_back(std::move(w));
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    bool last = i + 1 == words.size();
    // Asked before the test for dashes below, which would otherwise refuse -h and --version.
    if (StandardOption asked = standardOption(w.c_str())) {
      if (asked == kHelpOption) o.help = true;
      else o.version = true;
      continue;
    }
    // moji's own options start with "/": a "-" word is none of them.
    if (w.size() > 1 && w[0] == '-') { *error = "unknown option " + w + " (moji /? lists the options)"; return -1; }
    // Before the last place a slash word has to be an option, and a bad one is an error; in last
    // place it may be a path.
    if (w[0] == '/' && (!last || looksLikeOption(w))) {
      if (option(w, &o, error) != 0) return -1;
      continue;
    }
    if (!last) { *error = "unexpected argument " + w + " before the page"; return -1; }
    o.input = w;
  }
  // Help and version need no page.
  if (!o.help && !o.version && o.input.empty()) { *error = "no page given (moji /? lists the options)"; return -1; }
  *out = o;
  return 0;
}

// Guards the upper limit alone: the 20 and the 79 in the text must be kept in step by hand.
static_assert(kMaxWidth == 1024, "the usage text names the widest line");

const char* usageText() {
  return "usage: moji [options] PAGE\n"
         "Lays out the HTML page PAGE as text and writes it as __HTML__.TXT\n"
         "in the same directory, the page title first as \"TITLE : \".\n"
         "Options (one argument or several, split on blanks):\n"
         "  /O0  output in Shift_JIS (default)   /O1  EUC-JP\n"
         "  /O2  UTF-8: every character as it is, laid out by its display width\n"
         "  /M1  with /O2, ambiguous-width characters take one column (default)\n"
         "  /M2  ... two columns, for a terminal that draws them wide\n"
         "  /G3  rule tables with JIS box drawing (default)   /G0  with ASCII\n"
         "  /Q1  quiet (default)   /Q0  report the character set on standard error\n"
         "  /Wn  line width n, 20 to 1024 (default 79)\n"
         "  /A   also write __ANCH__: the 0-based row of every id and <a name>\n"
         "  /F   also write __FORM__: the forms and their numbered controls\n"
         "       (/A or /F also write __CSET__: the page's character set)\n"
         "  /S   also write __ATTR__: how the text shows (ROW FROM TO KIND [LINK]: links,\n"
         "       headings, strong, em, code, fields, del, the mark of a cut pre row)\n"
         "  /BURL  the page's URL, the base of the form actions\n"
         "  /UFILE  the same URL as the first line of FILE (one too long for an argument)\n"
         "  /VFILE  show the controls with the values in FILE (N value=, N checked=,\n"
         "         N selected=)\n"
         "  /T   PAGE is a plain text: write it as Shift_JIS (UTF-8 with /O2) to\n"
         "       __TEXT__.TXT; a text in that code already is left as it is (status 3)\n"
         "  /CCHARSET  the text's declared character set (its Content-Type charset)\n"
         "  /ZFILE  PAGE is gzip-compressed: write it unpacked to FILE and nothing\n"
         "       else (status 4: only part of it, a damaged or cut stream)\n"
         "  /?, -h, --help   this text      --version   moji's version\n";
}

// Call it after parseOptions, which sets baseFile. The URL read replaces one given directly; with
// no file named, base stays as it is.
int readBaseFile(MojiOptions* o, std::string* error) {
  if (o->baseFile.empty()) return 0;
  int fd = hostOpenRegular(o->baseFile.c_str());
  if (fd < 0) {
    *error = o->baseFile + ": " + std::strerror(errno);
    return -1;
  }
  std::string url;
  char chunk[65536];
  long n = 0;
  while ((n = hostRead(fd, chunk, sizeof chunk)) > 0) url.append(chunk, size_t(n));
  // errno is saved before the close, which may change it.
  int readError = n < 0 ? errno : 0;
  hostClose(fd);
  if (readError) {
    *error = o->baseFile + ": " + std::strerror(readError);
    return -1;
  }
  // Cuts at the first CR or LF, so both line endings work; with neither, find_first_of gives npos
  // and the whole content is the URL. An empty file gives an empty base.
  o->base = url.substr(0, url.find_first_of("\r\n"));
  return 0;
}
