// Forms: which form owns each control, how the forms file reads, and the
// page shown again with the user's values.
#include <gtest/gtest.h>

#include <sstream>

#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"
#include "companions/moji/sidefiles.h"

namespace {

// Gives the forms text of a page, always asking for it with /F. If the rendering fails, its
// "error" text is returned instead, so the comparison that then fails shows the reason.
std::string formsOf(const std::string& page, const std::string& options = "") {
  SideTexts side;
  std::string text = renderPage(page, "/F " + options, &side);
  return text.rfind("error", 0) == 0 ? text : side.forms;
}

// The "form=" field of each control line, in order.
std::string owners(const std::string& page) {
  std::istringstream in(formsOf(page));
  std::string out;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("control ", 0) != 0) continue;
    // The 6 is the length of " form=", so the position is that of the value, which runs to the
    // next blank: "control 0 form=1 type=text" gives "1". Form and option lines were skipped
    // above.
    size_t at = l.find(" form=") + 6;
    if (!out.empty()) out += ' ';
    out += l.substr(at, l.find(' ', at) - at);
  }
  return out;
}

// Owners are form numbers in page order from 0, with "-" for none. Ownership does not follow
// nesting alone: an input stays with a form whose parent has closed, form=f1 wins over the
// surrounding form, and a form attribute that names no form leaves the control without one.
TEST(MojiForms, EachControlFindsItsForm) {
  struct { const char* what; const char* page; const char* owners; } cases[] = {
      {"inside its form", "<form><input name=a></form><form><input name=b></form>", "0 1"},
      {"outside every form", "<input name=a><form></form><input name=b>", "- -"},
      {"a form opened in a table", "<table><form><tr><td><input name=a></td></tr></form></table><input name=b>",
       "0 -"},
      {"a form closed by its parent keeps its controls", "<div><form></div><input name=a></form><input name=b>",
       "0 -"},
      {"the form attribute wins", "<form id=f1></form><form id=f2><input form=f1 name=a><input name=b></form>",
       "0 1"},
      {"a form attribute naming no form", "<form><input form=none name=a></form>", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(owners(c.page), c.owners) << c.what << "\n" << formsOf(c.page);
}

// Two encodings can meet in one field. The escape character is first encoded for the URL as %1B,
// and the forms file then encodes that percent sign, giving %251B. The page's bytes 8C 9F are
// encoded by the file alone, so they appear as %8C%9F.
TEST(MojiForms, ActionsResolveLikeLinks) {
  struct { const char* what; const char* page; const char* base; const char* action; } cases[] = {
      {"relative", "<form action=find.cgi>", "/Bhttp://h/a/b.htm", "http://h/a/find.cgi"},
      {"parent", "<form action=\"../up?x=1&amp;y=2\">", "/Bhttp://h/a/b/c.htm", "http://h/a/up?x=1&y=2"},
      {"absolute path", "<form action=/root>", "/Bhttps://h:8080/a/b", "https://h:8080/root"},
      {"another host", "<form action=\"  http://other/x  \">", "/Bhttp://h/", "http://other/x"},
      {"empty is the page itself", "<form action=\"\">", "/Bhttp://h/a/b.htm?q=1", "http://h/a/b.htm?q=1"},
      {"missing is the page itself", "<form>", "/Bhttp://h/a/b.htm", "http://h/a/b.htm"},
      {"references decoded once", "<form action=\"q?a=1&amp;amp;b=2\">", "/Bhttp://h/a/b.htm", "http://h/a/q?a=1&amp;b=2"},
      {"tabs dropped, controls encoded", "<form action=\"x&#9;y&#27;\">", "/Bhttp://h/", "http://h/xy%251B"},
      {"page bytes kept", "<meta charset=shift_jis><form action=\"\x8C\x9F.cgi\">", "/Bhttp://h/", "http://h/%8C%9F.cgi"},
  };
  for (const auto& c : cases) {
    std::string forms = formsOf(c.page, c.base);
    // The blank at the end closes the action field, so an action with anything extra after the
    // expected URL does not match.
    std::string want = std::string("form 0 action=") + c.action + " ";
    EXPECT_EQ(forms.rfind(want, 0), 0u) << c.what << "\n" << forms;
  }
}

// Method and enctype come out in lower case, and unknown values fall back to get and the
// URL-encoded type. The accept-charset list stays one field because its blank is encoded, and
// charset names the set the page itself was read in.
TEST(MojiForms, FormFieldsAreNormalised) {
  EXPECT_EQ(formsOf("<meta charset=utf-8><form method=POST enctype=TEXT/PLAIN accept-charset=\"Shift_JIS EUC-JP\">",
                    "/Bhttp://h/"),
            "form 0 action=http://h/ method=post enctype=text/plain accept-charset=Shift_JIS%20EUC-JP charset=UTF-8\n");
  EXPECT_EQ(formsOf("<meta charset=shift_jis><form method=put enctype=x>", "/Bhttp://h/"),
            "form 0 action=http://h/ method=get enctype=application/x-www-form-urlencoded accept-charset= charset=CP932\n");
}

// The hidden input is listed with "-" in place of a number and uses none up, so the select after
// it is control 1. The numbers in the forms file must match those shown in the text, because edits
// refer to controls by them.
TEST(MojiForms, ControlsAreNumberedInPageOrderHiddenLeftOut) {
  // The parser moves the input out of the table; it is numbered, and
  // shown, where the page has it.
  std::string page = "<form><input name=a><input type=hidden name=h>"
                     "<table border><tr><td><select name=s><option>o</select>x</td><input name=moved></table>"
                     "<textarea name=t>z</textarea> <button>b</button></form>";
  EXPECT_EQ(toUtf8(renderPage(page, "/G0")),
            "{0}[____________________]\n\n+----------+-------------------------+\n"
            "|{1}[o ▼]x|{2}[____________________]|\n+----------+-------------------------+\n\n"
            "{3}[z                   ]\n   [                    ] {4}[b]\n");
  std::string forms = formsOf(page);
  // The searched text runs across a line end, so it also proves that the hidden control's line
  // follows control 0 directly.
  EXPECT_NE(forms.find("control 0 form=0 type=text name=a value= checked=0 disabled=0 readonly=0 multiple=0\n"
                       "control - form=0 type=hidden name=h "), std::string::npos) << forms;
  EXPECT_NE(forms.find("option 1 index=0 value=o label=o selected=1\ncontrol 2 form=0 type=text name=moved "),
            std::string::npos) << forms;
}

// The edits are lines of a control number, then value=, checked= or selected=. The text is the
// whole rendering after they are applied.
struct EditCase {
  const char* what;
  const char* edits;
  const char* text;  // the controls as shown
};

// The controls are numbered in page order: 0 text, 1 password, 2 checkbox, 3 and 4 the radio pair,
// 5 the select, 6 the textarea. The edits below depend on this order, and 7 is the first number
// without a control.
const char kEditPage[] =
    "<form><input name=q value=old size=6> <input type=password name=p size=4> "
    "<input type=checkbox name=c> <input type=radio name=r checked> <input type=radio name=r> "
    "<select name=s><option>A<option>B<option>C</select> <textarea name=t rows=1 cols=6>before</textarea></form>";

// The password value %E3%81%82b is four bytes but two characters, and shows two stars. "new one"
// is longer than the size of 6 and still shows whole. Checking radio 4 goes with unchecking 3, and
// a textarea with rows=1 grows to two rows for a two-line value. Empty lines and CR LF line ends
// are accepted.
const EditCase kEdits[] = {
    {"none", "", "{0}[old___] {1}[____] {2}[ ] {3}(*) {4}( ) {5}[A ▼] {6}[before]\n"},
    {"text and password", "0 value=new%20one\n1 value=%E3%81%82b\n",
     "{0}[new one] {1}[**__] {2}[ ] {3}(*) {4}( ) {5}[A ▼] {6}[before]\n"},
    {"checks and the radio group", "2 checked=1\r\n3 checked=0\n4 checked=1\n",
     "{0}[old___] {1}[____] {2}[x] {3}( ) {4}(*) {5}[A ▼] {6}[before]\n"},
    {"an option and the textarea", "\n5 selected=2\n6 value=line1%0Aline2\n",
     "{0}[old___] {1}[____] {2}[ ] {3}(*) {4}( ) {5}[C ▼] {6}[line1 ]\n"
     "                                                        [line2 ]\n"},
    {"the last line for a control counts", "0 value=a\n0 value=b\n",
     "{0}[b_____] {1}[____] {2}[ ] {3}(*) {4}( ) {5}[A ▼] {6}[before]\n"},
};

// Applies an edits text to a page and returns the rendering in UTF-8. An empty result means
// failure, with the reason in error: parseEdits sees only the edits text, so faults in a line come
// from it, while those that depend on the page's controls come from convertPage.
std::string renderEdited(const std::string& edits, std::string* error, const std::string& page = kEditPage) {
  std::vector<FormEdit> parsed;
  if (parseEdits(edits, &parsed, error) != 0) return "";
  MojiOptions o;
  std::string text;
  if (convertPage(page.data(), page.size(), o, &text, error, nullptr, nullptr, &parsed) != 0) return "";
  return toUtf8(text);
}

// A multiple select shows every option chosen, in page order, each label
// without its blanks; a select with none chosen shows none; a single
// select beside it still shows one.
TEST(MojiForms, MultipleSelectShowsEveryChosenValue) {
  const std::string page =
      "<form><select name=m multiple><option> one <option selected>two<option selected>\n three\n"
      "<option>#0&gt;<a href=x>four</a></select> <select name=s><option>A<option selected>B</select></form>";
  struct Case {
    const char* what;
    const char* edits;
    const char* text;
  } cases[] = {
      {"the page's own choice", "", "{0}[two, three ▼]#0> {1}[B ▼]\n"},
      {"the user's choice", "0 selected=0,2,3\n", "{0}[one, three, #0>four ▼] {1}[B ▼]\n"},
      {"one chosen", "0 selected=1\n", "{0}[two ▼]#0> {1}[B ▼]\n"},
      {"none chosen", "0 selected=\n", "{0}[ ▼]#0> {1}[B ▼]\n"},
  };
  // Option indexes count from 0, so "0 selected=0,2,3" shows the first, third and fourth labels.
  // An empty list is a valid edit that clears the choice, unlike having no edit, which keeps the
  // page's own.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(renderEdited(c.edits, &error, page), c.text) << c.what << ": " << error;
  }
}

TEST(MojiForms, EditsShowInTheControls) {
  for (const EditCase& c : kEdits) {
    std::string error;
    EXPECT_EQ(renderEdited(c.edits, &error), c.text) << c.what << ": " << error;
  }
}

// A malformed line is reported by its number, counting from 1. A well-formed edit that does not
// suit the page is reported by its control: the select has options 0 to 2, so 3 is refused, and
// since it is not multiple, so is 0,1.
TEST(MojiForms, BadEditsAreRefusedWithTheReason) {
  struct { const char* edits; const char* reason; } cases[] = {
      {"0 value=x\nbogus\n", "line 2"},
      {"0 value=%G1\n", "line 1"},
      {"0 checked=2\n", "line 1"},
      {"5 selected=1,\n", "line 1"},
      {"x value=1\n", "line 1"},
      {"7 value=x\n", "no control 7"},
      {"2 value=x\n", "control 2 (checkbox) takes no value"},
      {"0 checked=1\n", "control 0 (text) cannot be checked"},
      {"5 selected=3\n", "control 5 has no option 3"},
      {"5 selected=0,1\n", "control 5 takes one option"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(renderEdited(c.edits, &error), "") << c.edits;
    // Only part of the message is matched, so its other wording may change, but the line or
    // control it names may not.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.edits << ": " << error;
  }
}

// A file control shows, and describes, only the file the user named:
// the page's value would pick one of his files for him.
TEST(MojiForms, FileControlHoldsOnlyTheUsersFile) {
  // The page tries to preset a path. That path must appear neither in the rendering nor anywhere
  // in the forms text.
  const std::string page = "<form method=post enctype=multipart/form-data>"
                           "<input type=file name=f value=\"/etc/shadow\"></form>";
  struct { const char* what; const char* edits; const char* text; } cases[] = {
      {"the page's value is not shown", "", "{0}[ファイル...]\n"},
      {"the named file is shown whole", "0 value=%2Fhome%2Fu%2Fa%20b.txt\n", "{0}[/home/u/a b.txt]\n"},
      {"an emptied name shows none again", "0 value=\n", "{0}[ファイル...]\n"},
  };
  for (const auto& c : cases) {
    std::vector<FormEdit> parsed;
    std::string error, text;
    ASSERT_EQ(parseEdits(c.edits, &parsed, &error), 0) << c.what;
    MojiOptions o;
    ASSERT_EQ(convertPage(page.data(), page.size(), o, &text, &error, nullptr, nullptr, &parsed), 0)
        << c.what << ": " << error;
    EXPECT_EQ(toUtf8(text), c.text) << c.what;
  }
  std::string forms = formsOf(page);
  // The blank after "value=" shows that the field is empty, not merely that it starts differently.
  EXPECT_NE(forms.find("type=file name=f value= "), std::string::npos) << forms;
  EXPECT_EQ(forms.find("shadow"), std::string::npos) << forms;
}

// Blanks, percent signs, control bytes and bytes above ASCII are encoded, while "=" and "&" pass
// through. An encoded newline keeps a record on one line, and an encoded blank keeps its fields
// apart. The reference &#0; has already become U+FFFD when the value is written, hence %EF%BF%BD.
TEST(MojiForms, FieldsSurviveAnyByte) {
  EXPECT_EQ(percentEncode(std::string("a b%\t\r\n\x1A\x7F\xE3\x81\x82=&", 14)), "a%20b%25%09%0D%0A%1A%7F%E3%81%82=&");
  std::string forms = formsOf("<meta charset=utf-8><input name=\"n&#10;m\" value=\"&#0;x&#x1b;\">");
  EXPECT_EQ(forms, "control 0 form=- type=text name=n%0Am value=%EF%BF%BDx%1B checked=0 disabled=0 readonly=0 multiple=0\n");
}

// The box has as many rows as the rows attribute asks for, two when it is missing, and more if the
// text has more lines. Later rows are indented to stand under the first bracket: "Note: {0}" takes
// 6+3 = 9 columns, and "・{0}" takes 2+3 = 5.
TEST(MojiForms, TextareaShowsARowPerLine) {
  struct { const char* what; const char* page; const char* text; } cases[] = {
      {"two lines, two rows, the number once", "<textarea cols=6>一行目\n二行目</textarea>",
       "{0}[一行目]\n   [二行目]\n"},
      {"rows asks for more, blanks kept, CR dropped", "<textarea rows=3 cols=5>a  b\r\nc</textarea>",
       "{0}[a  b ]\n   [c    ]\n   [     ]\n"},
      {"more lines than rows: every line shows", "<textarea rows=1 cols=2>a\nb\nc</textarea>",
       "{0}[a ]\n   [b ]\n   [c ]\n"},
      {"rows under the first, text after the last", "<p>Note: <textarea cols=3>x</textarea> end</p>",
       "Note: {0}[x  ]\n         [   ] end\n"},
      {"in a list, under the first row too", "<ul><li><textarea cols=2 rows=2></textarea></li></ul>",
       "・{0}[  ]\n     [  ]\n"},
      {"a box carried to the next line keeps its rows under the first",
       "<p>wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww <textarea cols=4>x</textarea></p>",
       "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n{0}[x   ]\n   [    ]\n"},
      {"a row wider than the line wraps; the rest start at the indent",
       "<textarea cols=40>xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx</textarea>",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = renderPage(c.page);
    // The case with a null text has a row wider than the line. Its exact layout is not fixed here;
    // only the general checks below apply to it.
    if (c.text) { EXPECT_EQ(toUtf8(text), c.text); }
    for (const std::string& p : renderingProblems(c.page, text)) ADD_FAILURE() << p;
  }
}

}  // namespace
