/*
 * Feeds header-style lines to a field reader one at a time and checks the result code of each
 * call, then what can be looked up in the list. The codes are 0 for a line taken, 1 for an empty
 * line that ends a group of fields, 2 for a malformed line and 3 when memory or room runs out. A
 * field stays pending in the reader until a later line completes it, so its storing, and a failure
 * to store it, shows in the code of that later line. Two tables drive most cases through a shared
 * fixture; the other tests cover the field limit, opening, closing and parallel readings.
 */
#include "common/field_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory.h"

namespace {

// One reading: feeds the lines, keeps each result, and frees the list.
struct Reading {
  FieldReader reader{};
  FieldList* list = nullptr;
  std::vector<int> codes;

  // The reader keeps the address of list as its holder, so a Reading must stay where it was built:
  // a copy's reader would still point at the first object's list.
  Reading() { EXPECT_EQ(0, openFieldList(&reader, &list)); }
  ~Reading() {
    // The reader is closed before the list it fills is freed. The check skips a reader that never
    // opened, whose holder is still null from the initializer above.
    if (reader.holder) closeFieldReader(&reader);
    freeFieldList(&list);
    // Clears the allocation failure a case may have armed, so that it cannot reach the next case.
    hostFailAllocationAt(0);
  }
  void feed(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) codes.push_back(addFieldLine(&reader, l.c_str()));
  }
  // The "=" in front tells a field stored with an empty value ("=") from one that is absent
  // ("(none)").
  std::string find(const char* name) const {
    const char* v = findField(&list, name);
    return v ? std::string("=") + v : "(none)";
  }
};

struct Expect {
  const char* name;
  const char* value;  // "=text" or "(none)"
};

struct ReadCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<int> codes;
  std::vector<Expect> finds;
};

// Names are stored in lower case and findField compares exactly, so "Content-Type" finds nothing
// where "content-type" does. A continuation loses one leading blank and is joined without a
// separator: "one", then "  two", then "\tthree" give "one twothree". A malformed line returns 2
// and also discards the field that was pending.
const ReadCase kReads[] = {
    {"simple field", {"Content-Type: text/html", ""}, {0, 1},
     {{"content-type", "=text/html"}, {"Content-Type", "(none)"}}},
    {"empty value", {"Empty:", ""}, {0, 1}, {{"empty", "="}}},
    {"value trimmed, inner spaces kept", {"X: \t a  b \t", ""}, {0, 1}, {{"x", "=a  b"}}},
    {"colon first", {":x"}, {2}, {}},
    {"no colon", {"name value"}, {2}, {}},
    {"space before colon", {"name : v"}, {2}, {{"name", "(none)"}}},
    {"continuation without field", {" more"}, {2}, {}},
    {"everything after the first colon", {"a:b:c", ""}, {0, 1}, {{"a", "=b:c"}}},
    {"continuation joins directly", {"A: one", " two", ""}, {0, 0, 1}, {{"a", "=onetwo"}}},
    {"continuation keeps further blanks", {"A: one", "  two", "\tthree", ""}, {0, 0, 0, 1},
     {{"a", "=one twothree"}}},
    {"stored only by the empty line", {"A: 1"}, {0}, {{"a", "(none)"}}},
    {"other line drops the pending field", {"A: 1", "garbage", "B: 2", ""}, {0, 2, 0, 1},
     {{"a", "(none)"}, {"b", "=2"}}},
    {"first of two equal names", {"A: 1", "a: 2", ""}, {0, 0, 1}, {{"a", "=1"}}},
    {"reading may go on past an empty line", {"A: 1", "", "B: 2", ""}, {0, 1, 0, 1},
     {{"a", "=1"}, {"b", "=2"}}},
    {"double-byte name", {"\x96\xbc\x91\x4f: \x92\x6c", ""}, {0, 1},
     {{"\x96\xbc\x91\x4f", "=\x92\x6c"}}},
    // ア is 83h 41h: its second byte is no capital A and stays.
    {"second byte in A-Z kept", {"\x83\x41X-Y: v", ""}, {0, 1},
     {{"\x83\x41x-y", "=v"}, {"\x83\x61x-y", "(none)"}}},
    {"half-width katakana name", {"\xb1\xb2: v", ""}, {0, 1}, {{"\xb1\xb2", "=v"}}},
    {"lead byte before the terminator", {"A: v\x82", ""}, {0, 1}, {{"a", "=v\x82"}}},
};

TEST(FieldList, ReadsHeaderStyleText) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.what);
    Reading r;
    r.feed(c.lines);
    EXPECT_EQ(c.codes, r.codes);
    for (const Expect& e : c.finds) EXPECT_EQ(e.value, r.find(e.name)) << e.name;
  }
}

TEST(FieldList, ThirtyThirdFieldIsRefused) {
  Reading r;
  std::vector<std::string> lines;
  for (int i = 1; i <= 33; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("F" + n + ": " + n);
  }
  lines.push_back("");
  r.feed(lines);
  std::vector<int> want(33, 0);
  want.push_back(3);  // the empty line completes field 33
  EXPECT_EQ(want, r.codes);
  EXPECT_EQ("=1", r.find("f1"));
  EXPECT_EQ("=32", r.find("f32"));
  EXPECT_EQ("(none)", r.find("f33"));
}

struct FaultCase {
  const char* what;
  std::vector<std::string> lines;
  size_t failBefore;  // index of the line whose call meets the failure
  int nth;            // which allocation of that call fails
  std::vector<int> codes;
  std::vector<Expect> finds;
};

// A new field line is copied first, and only then is the pending field stored. With "A: 1" pending
// and "B: 2" fed, failing allocation 1 loses b but stores a, while failing allocation 2 loses a
// but keeps b. A failed join drops the whole pending field, not just the continuation.
const FaultCase kFaults[] = {
    {"copy of a first line", {"A: 1", ""}, 0, 1, {3, 1}, {{"a", "(none)"}}},
    {"copy of a new line still stores the one it completed", {"A: 1", "B: 2", ""}, 1, 1,
     {0, 3, 1}, {{"a", "=1"}, {"b", "(none)"}}},
    {"joining a continuation", {"A: 1", " more", ""}, 1, 1, {0, 3, 1}, {{"a", "(none)"}}},
    {"copy of a name", {"A: 1", ""}, 1, 1, {0, 3}, {{"a", "(none)"}}},
    {"copy of a value", {"A: 1", ""}, 1, 2, {0, 3}, {{"a", "(none)"}}},
    {"storing, while the new line is kept", {"A: 1", "B: 2", ""}, 1, 2, {0, 3, 1},
     {{"a", "(none)"}, {"b", "=2"}}},
};

TEST(FieldList, OutOfMemoryGivesThreeAndKeepsWhatIsStored) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    Reading r;
    // This field is still pending when the case's first line arrives, so that call must store it
    // even if copying its own line fails.
    r.feed({"Kept: yes"});
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // Armed right before the chosen call, so nth counts from that call's first allocation.
      if (i == c.failBefore) hostFailAllocationAt(c.nth);
      r.codes.push_back(addFieldLine(&r.reader, c.lines[i].c_str()));
    }
    std::vector<int> want{0};
    want.insert(want.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(want, r.codes);
    EXPECT_EQ("=yes", r.find("kept"));
    for (const Expect& e : c.finds) EXPECT_EQ(e.value, r.find(e.name)) << e.name;
  }
}

TEST(FieldList, OpenWithoutMemoryLeavesHolderAndReader) {
  // A non-null start value shows that a failed open leaves the caller's pointer alone instead of
  // clearing it.
  FieldList sentinel;
  FieldList* list = &sentinel;
  FieldReader reader{nullptr, nullptr};
  hostFailAllocationAt(1);
  EXPECT_EQ(-1, openFieldList(&reader, &list));
  EXPECT_EQ(&sentinel, list);
  EXPECT_EQ(nullptr, reader.holder);
}

TEST(FieldList, CloseHandsBackTheHolderAndDropsAPendingField) {
  FieldList* list = nullptr;
  FieldReader reader;
  // An assertion, since the calls below need an open reader.
  ASSERT_EQ(0, openFieldList(&reader, &list));
  EXPECT_EQ(0, addFieldLine(&reader, "A: 1"));
  EXPECT_EQ(&list, closeFieldReader(&reader));  // the leak checker sees the pending text
  EXPECT_EQ(nullptr, reader.holder);
  // No empty line came before the close, so the pending field was never stored.
  EXPECT_EQ(nullptr, findField(&list, "a"));
  freeFieldList(&list);
  EXPECT_EQ(nullptr, list);
  // A lookup through a holder whose list is gone finds nothing, and freeing sets the pointer to
  // null.
  EXPECT_EQ(nullptr, findField(&list, "a"));
}

// Two readings at once no longer share a pending field.
TEST(FieldList, InterleavedReadingsStayApart) {
  Reading a, b;
  a.feed({"X: from a"});
  b.feed({"X: from b", ""});
  // The continuation must join a's own pending text, although b has completed a field of the same
  // name in between.
  a.feed({" too", ""});
  EXPECT_EQ("=from atoo", a.find("x"));
  EXPECT_EQ("=from b", b.find("x"));
}

}  // namespace

// An order's field is found by the name it is written with, in any case.
TEST(FieldList, OrderFieldsByTheirWrittenNames) {
  // Unlike findField, findOrderField accepts the name in any case, though the list stores it in
  // lower case.
  Reading r;
  r.feed({"Base-URI: http://h/", "OUTPUT-PATH: out/", ""});
  EXPECT_STREQ(findOrderField(&r.list, "Base-URI"), "http://h/");
  EXPECT_STREQ(findOrderField(&r.list, "base-uri"), "http://h/");
  EXPECT_STREQ(findOrderField(&r.list, "Output-Path"), "out/");
  EXPECT_EQ(findOrderField(&r.list, "Target"), nullptr);
  // An overlong name that matches no field gives null like any other unknown name.
  EXPECT_EQ(findOrderField(&r.list, std::string(41, 'a').c_str()), nullptr);
}
