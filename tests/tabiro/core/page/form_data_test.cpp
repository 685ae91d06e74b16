#include "tabiro/core/page/form_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "platform/memory.h"
#include "tabiro/core/page/form_encoding.h"
#include "tabiro/core/page/form_text.h"

namespace {

// The converter's description of a page with two forms (its real output
// for a page with every kind of control).
std::string fixture() { return std::string(TABIRO_FIXTURES) + "/core/two_forms.form"; }

struct Forms {
  FormSet* set = readFormSet(fixture().c_str());
  ~Forms() { releaseFormSet(set); }
  FormControl* at(int n) { return formControl(set, n); }
  // The pairs of form f as "name=value" joined by "&", files marked.
  std::string pairs(int f, const FormControl* submitter) {
    FormPair p[32];
    int n = formPairs(set, f, submitter, p, 32);
    std::string out;
    for (int i = 0; i < n && i < 32; ++i) {
      if (i) out += '&';
      out += std::string(p[i].name) + p[i].suffix + "=" + p[i].value + (p[i].isFile ? "(file)" : "");
    }
    return out;
  }
};

}  // namespace

TEST(FormSet, ReadsFormsControlsOptionsAndTheRefresh) {
  Forms f;
  ASSERT_NE(f.set, nullptr);
  EXPECT_EQ(f.set->formCount, 2);
  EXPECT_STREQ(f.set->forms[0].action, "http://h/search");
  EXPECT_STREQ(f.set->forms[0].method, "get");
  EXPECT_STREQ(f.set->forms[0].acceptCharset, "Shift_JIS");
  EXPECT_STREQ(f.set->forms[1].enctype, "multipart/form-data");
  EXPECT_EQ(f.set->refreshDelay, 0);
  EXPECT_STREQ(f.set->refreshUrl, "http://h/dir/next.html");
  ASSERT_NE(f.at(0), nullptr);
  EXPECT_STREQ(f.at(0)->value, "初期値");
  EXPECT_STREQ(f.at(7)->value, "abc\ndef");
  EXPECT_EQ(f.at(1)->optionCount, 2);
  EXPECT_EQ(f.at(11), nullptr);
  EXPECT_EQ(readFormSet("/nonexistent/__FORM__"), nullptr);
}

TEST(FormSet, EditsAndThePairsTheySubmit) {
  Forms f;
  // The page's own values: the checked radio, the chosen option, the
  // hidden field, and the submitter's name and value.
  EXPECT_EQ(f.pairs(0, f.at(5)), "q=初期値&lang=en&c=1&r=a&h=x y&go=検索");
  EXPECT_EQ(f.pairs(0, nullptr), "q=初期値&lang=en&c=1&r=a&h=x y");
  ASSERT_EQ(setControlValue(f.set, f.at(0), "新しい"), 0);
  ASSERT_EQ(toggleControl(f.set, f.at(2)), 0);   // the box goes off
  ASSERT_EQ(toggleControl(f.set, f.at(4)), 0);   // b chosen, a cleared
  ASSERT_EQ(chooseOption(f.set, f.at(1), 0), 0);
  EXPECT_EQ(f.pairs(0, f.at(5)), "q=新しい&lang=ja&r=b&h=x y&go=検索");
  // Edits a control does not take.
  EXPECT_EQ(setControlValue(f.set, f.at(2), "x"), -1);
  EXPECT_EQ(toggleControl(f.set, f.at(0)), -1);
  EXPECT_EQ(chooseOption(f.set, f.at(1), 2), -1);
  resetForm(f.set, 0);
  EXPECT_EQ(f.pairs(0, nullptr), "q=初期値&lang=en&c=1&r=a&h=x y");
  // An image submitter sends its click point; a file its name; reset and
  // unnamed controls nothing.
  setControlValue(f.set, f.at(8), "/tmp/a.txt");
  EXPECT_EQ(f.pairs(1, f.at(10)), "pw=&t=abc\ndef&f=/tmp/a.txt(file)&img.x=0&img.y=0");
}

TEST(FormSet, EditsFileAndImplicitSubmission) {
  Forms f;
  ScratchDir dir;
  setControlValue(f.set, f.at(0), "a b%");
  toggleControl(f.set, f.at(4));
  ASSERT_EQ(writeFormEdits(f.set, dir.at("edits").c_str()), 0);
  // A text-mode file, as every order the programs exchange.
  EXPECT_EQ(dir.read("edits"),
            "0 value=a%20b%25\r\n1 selected=1\r\n2 checked=1\r\n3 checked=0\r\n4 checked=1\r\n"
            "6 value=\r\n7 value=abc%0Adef\r\n8 value=\r\n");
  EXPECT_FALSE(submitsImplicitly(f.set, f.at(0))) << "form 0 has a submit button";
  EXPECT_FALSE(submitsImplicitly(f.set, f.at(6))) << "form 1 has an image button";
}

// A page that writes a path into a file control chooses nothing: only
// a name the user gives is sent, and a reset forgets it.
TEST(FormSet, FileControlIgnoresThePagesValue) {
  ScratchDir dir;
  std::string path = dir.write(
      "__FORM__",
      "form 0 action=http://h/up method=post enctype=multipart/form-data accept-charset= "
      "charset=UTF-8\n"
      "control 0 form=0 type=file name=f value=%2Fetc%2Fshadow checked=0 disabled=0 readonly=0 "
      "multiple=0\n"
      "control 1 form=0 type=text name=t value=%2Fetc%2Fshadow checked=0 disabled=0 readonly=0 "
      "multiple=0\n");
  FormSet* set = readFormSet(path.c_str());
  ASSERT_NE(set, nullptr);
  auto pairs = [&] {
    FormPair p[4];
    int n = formPairs(set, 0, nullptr, p, 4);
    std::string out;
    for (int i = 0; i < n && i < 4; ++i) {
      if (i) out += '&';
      out += std::string(p[i].name) + "=" + p[i].value + (p[i].isFile ? "(file)" : "");
    }
    return out;
  };
  EXPECT_EQ(pairs(), "f=(file)&t=/etc/shadow") << "a text field keeps the page's value";
  ASSERT_EQ(setControlValue(set, formControl(set, 0), "/home/u/a.txt"), 0);
  EXPECT_EQ(pairs(), "f=/home/u/a.txt(file)&t=/etc/shadow");
  resetForm(set, 0);
  EXPECT_EQ(pairs(), "f=(file)&t=/etc/shadow");
  releaseFormSet(set);
}

namespace {

std::string urlencoded(std::initializer_list<FormPair> pairs, const char* charset) {
  FormBody body{};
  std::vector<FormPair> list(pairs);
  int rc = encodeUrlencoded(list.data(), int(list.size()), charset, &body);
  if (rc != kFormEncoded) {
    const std::string code = std::to_string(rc);
    return "<" + code + ">";
  }
  std::string out(body.bytes, body.length);
  releaseFormBody(&body);
  return out;
}

}  // namespace

TEST(FormEncoding, Urlencoded) {
  struct Case {
    std::initializer_list<FormPair> pairs;
    const char* charset;
    const char* expected;
  } cases[] = {
      {{{"q", "日本", false, ""}}, "UTF-8", "q=%E6%97%A5%E6%9C%AC"},
      {{{"q", "日本", false, ""}}, "Shift_JIS", "q=%93%FA%96%7B"},
      {{{"a b", "x+y&z=1", false, ""}, {"c", "", false, ""}}, "UTF-8", "a+b=x%2By%26z%3D1&c="},
      {{{"t", "1\n2\r3\r\n", false, ""}}, "UTF-8", "t=1%0D%0A2%0D%0A3%0D%0A"},
      {{{"k", "*-._~!", false, ""}}, "UTF-8", "k=*-._%7E%21"},
      {{{"e", "é", false, ""}}, "Shift_JIS", "e=%26%23233%3B"},  // a reference
      {{{"img", "0", false, ".x"}}, "UTF-8", "img.x=0"},
      {{{"f", "/tmp/d/a.txt", true, ""}}, "UTF-8", "f=a.txt"},
      {{{"q", "a", false, ""}}, "no-such-set", "<-2>"},
  };
  for (const Case& c : cases) EXPECT_EQ(urlencoded(c.pairs, c.charset), c.expected) << c.expected;
}

TEST(FormEncoding, MultipartWithAFile) {
  ScratchDir dir;
  dir.write("up.bin", std::string("a\0b", 3));
  std::string path = dir.at("up.bin");
  FormPair pairs[] = {{"na\"me", "値", false, ""}, {"file", path.c_str(), true, ""}};
  FormBody body{};
  ASSERT_EQ(encodeMultipart(pairs, 2, "Shift_JIS", "BOUND", &body), kFormEncoded);
  EXPECT_EQ(std::string(body.bytes, body.length),
            "--BOUND\r\nContent-Disposition: form-data; name=\"na%22me\"\r\n\r\n\x92\x6C\r\n"
            "--BOUND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"up.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" + std::string("a\0b", 3) +
            "\r\n--BOUND--\r\n");
  EXPECT_STREQ(body.type, "multipart/form-data; boundary=BOUND");
  releaseFormBody(&body);
}

// Only a regular file is read: a FIFO would hang the send and /dev/zero
// never end. Each other kind is told apart for the user's note, and the
// same answer comes when the name is given and when the form is sent.
TEST(FormEncoding, OnlyARegularFileIsSent) {
  ScratchDir dir;
  std::string regular = dir.write("a.txt", "A");
  std::string fifo = dir.at("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {regular, 0},
      {"", 0},  // no file named
      {dir.path, EISDIR},
      {fifo, EINVAL},
      {"/dev/zero", EINVAL},
      {dir.at("missing"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(formFileProblem(c.path.c_str()), c.error);
    FormPair pair[] = {{"f", c.path.c_str(), true, ""}};
    FormBody body{};
    int rc = encodeMultipart(pair, 1, "UTF-8", "B", &body);
    if (c.error == 0) {
      EXPECT_EQ(rc, kFormEncoded);
      releaseFormBody(&body);
      continue;
    }
    EXPECT_EQ(rc, kFormFileUnreadable);
    EXPECT_EQ(body.unreadableFile, c.path.c_str());
    EXPECT_EQ(body.fileError, c.error);
  }
}

TEST(FormEncoding, CharsetChoice) {
  struct Case {
    const char* accept;
    const char* page;
    const char* expected;
  } cases[] = {
      {"", "Shift_JIS", "Shift_JIS"},
      {"bogus EUC-JP", "UTF-8", "EUC-JP"},
      {"UTF-8, Shift_JIS", "EUC-JP", "UTF-8"},
      {"", "", "UTF-8"},
      {"bogus", "also-bogus", "UTF-8"},
      // Sets a form cannot go out in send UTF-8, wherever they are named.
      {"UTF-16", "Shift_JIS", "UTF-8"},
      {"utf-16le", "EUC-JP", "UTF-8"},
      {"UTF-16BE", "", "UTF-8"},
      {"UTF-32", "Shift_JIS", "UTF-8"},
      {"UTF-7", "Shift_JIS", "UTF-8"},
      {"unicode-1-1-utf-7", "Shift_JIS", "UTF-8"},
      {"ISO-10646-UCS-2", "Shift_JIS", "UTF-8"},
      {"UCS-4", "Shift_JIS", "UTF-8"},
      {"bogus utf_16 EUC-JP", "Shift_JIS", "UTF-8"},
      {"", "UTF-16LE", "UTF-8"},
      {"", "utf-7", "UTF-8"},
      {"bogus", "UTF-32BE", "UTF-8"},
      // The first label that can be used still wins.
      {"UTF-8", "UTF-16", "UTF-8"},
      {"EUC-JP UTF-16", "", "EUC-JP"},
  };
  for (const Case& c : cases) {
    FormInfo form{nullptr, "get", nullptr, const_cast<char*>(c.accept), const_cast<char*>(c.page)};
    EXPECT_STREQ(formCharset(&form), c.expected) << c.accept << "|" << c.page;
  }
}

// Values between the forms (UTF-8) and the bottom line (Shift_JIS): a
// text area's line break is the pilcrow there, and comes back as one.
TEST(FormText, ConsoleForm) {
  struct Case {
    std::string utf8, sjis, back;
  } cases[] = {
      {"日本 a", "\x93\xFA\x96\x7B a", "日本 a"},
      {"a\nb\r\nc", "a\x81\xF7" "b\x81\xF7" "c", "a\nb\nc"},
      {"\xF0\x9F\x98\x80", "?", "?"},  // what CP932 lacks cannot be edited back
      {std::string("x\xFFy"), "x?y", "x?y"},
  };
  for (const Case& c : cases) {
    char* shown = formTextForConsole(c.utf8.c_str());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown), c.sjis) << c.utf8;
    char* back = formTextFromConsole(shown);
    EXPECT_EQ(std::string(back), c.back) << c.utf8;
    hostFree(shown);
    hostFree(back);
  }
}
