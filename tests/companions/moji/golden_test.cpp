// Every fixture page against its expected rendering, byte for byte, and
// the properties every rendering must hold. A case is NAME.txt with its
// options in NAME.opt; "page.variant" renders page.htm under other options.
// A case whose options ask for UTF-8 (/O2) has a UTF-8 expected file.
// NAME.form, where there is one, is the expected forms file (/F); NAME.attr
// the expected attributes file of a case whose options ask for it (/S).
//
// MOJI_REBASELINE=1 writes each rendering (and each kept forms file) over
// its expected file instead of comparing, after a change meant to alter
// the layout; review the change with "git diff tests/fixtures/moji"
// before committing it (tools/rebaseline-moji does both steps).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "companions/moji/moji.h"
#include "companions/moji/moji_check_helper.h"

namespace {

const std::string kDir = std::string(TABIRO_FIXTURES) + "/moji/";

std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  DIR* d = opendir(kDir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) names.push_back(n.substr(0, n.size() - 4));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string pageOf(const std::string& name) {
  return readFile(kDir + name.substr(0, name.find('.')) + ".htm");
}

bool rebaselining() {
  const char* v = getenv("MOJI_REBASELINE");
  return v && *v && strcmp(v, "0") != 0;
}

void rewrite(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::string optionsOf(const std::string& name) {
  std::string o = readFile(kDir + name + ".opt");
  while (!o.empty() && (o.back() == '\n' || o.back() == '\r')) o.pop_back();
  return o;
}

bool asksAttributes(const std::string& name) {
  MojiOptions o;
  std::string error;
  return parseOptions({optionsOf(name), "page.htm"}, &o, &error) == 0 && o.attributes;
}

TEST(MojiGolden, FixturesRenderAsExpected) {
  std::vector<std::string> names = fixtureNames();
  ASSERT_GE(names.size(), 15u) << "fixtures missing in " << kDir;
  for (const std::string& n : names) {
    std::string page = pageOf(n);
    std::string expected = readFile(kDir + n + ".txt");
    ASSERT_FALSE(page.empty()) << n << ": page missing";
    SideTexts side;
    std::string got = renderPage(page, optionsOf(n), &side);
    std::string forms = readFile(kDir + n + ".form");
    if (rebaselining()) {
      if (got != expected) rewrite(kDir + n + ".txt", got);
      if (!forms.empty() && side.forms != forms) rewrite(kDir + n + ".form", side.forms);
      if (asksAttributes(n) && side.attributes != readFile(kDir + n + ".attr"))
        rewrite(kDir + n + ".attr", side.attributes);
      continue;
    }
    if (layoutOf(optionsOf(n)).code == TextCode::kUtf8) {
      EXPECT_EQ(got, expected) << n;
    } else {
      EXPECT_EQ(toUtf8(got), toUtf8(expected)) << n;
      EXPECT_EQ(got, expected) << n << " (bytes)";
    }
    if (!forms.empty()) {
      EXPECT_EQ(side.forms, forms) << n << ".form";
    }
    if (asksAttributes(n)) {
      EXPECT_EQ(side.attributes, readFile(kDir + n + ".attr")) << n << ".attr";
    }
  }
  if (rebaselining()) GTEST_SKIP() << "expected files rewritten: review git diff " << kDir;
}

// The options text less its /S.
std::string withoutAttributes(std::string options) {
  for (size_t at; (at = options.find("/S")) != std::string::npos;) options.erase(at, 2);
  return options;
}

TEST(MojiGolden, AttributesLeaveTheTextAsItIs) {
  for (const std::string& n : fixtureNames()) {
    std::string page = pageOf(n), opts = withoutAttributes(optionsOf(n));
    SideTexts side;
    std::string styled = renderPage(page, opts + " /S", &side);
    EXPECT_EQ(styled, renderPage(page, opts)) << n;
    for (const std::string& p : attributeProblems(styled, side.attributes, layoutOf(opts)))
      ADD_FAILURE() << n << ": " << p;
  }
}

TEST(MojiGolden, FixturesHoldTheProperties) {
  for (const std::string& n : fixtureNames()) {
    std::string page = pageOf(n);
    std::string opts = optionsOf(n);
    MojiOptions o;
    std::string error;
    ASSERT_EQ(parseOptions({opts, "page.htm"}, &o, &error), 0) << n << ": " << error;
    for (const char* ruling : {"/G3", "/G0"}) {
      std::string got = renderPage(page, opts + " " + ruling);
      for (const std::string& p : renderingProblems(page, got, o.width, layoutOf(opts)))
        ADD_FAILURE() << n << " " << ruling << ": " << p;
    }
  }
}

}  // namespace
