// moji and the browser across the shared definitions: the option words
// the browser writes are the options moji reads, moji's forms file reads
// back in the browser, and the browser's edits file reads in moji. A word
// or key spelt apart on one side would leave a setting or a field unset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_forms_helper.h"
#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"
#include "companions/moji/options.h"
#include "companions/moji/sidefiles.h"
#include "protocol/moji_options.h"

namespace {

std::string word(MojiOption option, const char* value = nullptr) {
  char out[256];
  EXPECT_GE(mojiOptionWord(option, value, out, sizeof out), 0) << option;
  return out;
}

}  // namespace

TEST(MojiBrowserSide, OptionWordsAreTheOptionsMojiReads) {
  // As the browser passes them: its setting, the words, the page last.
  std::vector<std::string> args = {" ",
                                   word(kMojiAnchors),
                                   word(kMojiForms),
                                   word(kMojiBase, "http://h/a b.htm"),
                                   word(kMojiWidth, "40"),
                                   "page.htm"};
  MojiOptions o;
  std::string error;
  ASSERT_EQ(parseOptions(args, &o, &error), 0) << error;
  EXPECT_TRUE(o.anchors);
  EXPECT_TRUE(o.forms);
  EXPECT_EQ(o.base, "http://h/a b.htm");
  EXPECT_EQ(o.width, 40u);
  EXPECT_EQ(o.input, "page.htm");

  std::vector<std::string> text = {word(kMojiText) + " " + word(kMojiDeclared, "EUC-JP"), "t.txt"};
  ASSERT_EQ(parseOptions(text, &o, &error), 0) << error;
  EXPECT_TRUE(o.text);
  EXPECT_EQ(o.declared, "EUC-JP");

  std::vector<std::string> edits = {word(kMojiEdits, "/w/_TB_AB.AAA"), "page.htm"};
  ASSERT_EQ(parseOptions(edits, &o, &error), 0) << error;
  EXPECT_EQ(o.edits, "/w/_TB_AB.AAA");

  char small[3];
  EXPECT_EQ(mojiOptionWord(kMojiBase, "http://h/", small, sizeof small), -1);
}

TEST(MojiBrowserSide, FormsFileAndEditsBothWays) {
  SideTexts side;
  std::string page =
      "<meta http-equiv=refresh content=\"5; url=next.htm\">"
      "<form action=find.cgi method=post accept-charset=EUC-JP>"
      "<input name=\"q w\" value=\"a%b\"><input type=checkbox name=c checked>"
      "<select name=s><option value=1>one<option value=2 selected>two</select>"
      "<input type=hidden name=h value=x></form><input name=out>";
  std::string text = renderPage(page, "/F /Bhttp://h/d/p.htm", &side);
  ASSERT_NE(text.rfind("error", 0), 0u) << text;
  EXPECT_EQ(browserReadsForms(side.forms),
            "refresh 5 http://h/d/next.htm\n"
            "form http://h/d/find.cgi post EUC-JP\n"
            "control 0 0 q w=a%b\n"
            "control 1 0 c=on checked\n"
            "control 2 0 s=\n"
            "option 0 1\n"
            "option 1 2\n"
            "control -1 0 h=x\n"
            "control 3 -1 out=\n")
      << side.forms;

  std::string edits = browserEditsAfterChanges(side.forms, "new value\n%");
  std::vector<FormEdit> read;
  std::string error;
  ASSERT_EQ(parseEdits(edits, &read, &error), 0) << error << edits;
  std::string got;
  for (const FormEdit& e : read) {
    got += std::to_string(e.number) + " ";
    if (e.kind == FormEdit::Value) got += "value " + e.value;
    if (e.kind == FormEdit::Checked) got += e.checked ? "checked" : "unchecked";
    if (e.kind == FormEdit::Selected)
      for (size_t i : e.selected) got += "selected " + std::to_string(i);
    got += "|";
  }
  EXPECT_EQ(got, "0 value new value\n%|1 unchecked|2 selected 0|3 value |") << edits;
}
