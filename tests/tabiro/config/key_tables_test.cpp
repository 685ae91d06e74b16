// The key tables the user reads (TBHELP.TXT and README.md) against the
// command table and the shipped TABIRO.DEF: each documented key is bound to
// that command in the shipped file, each shipped binding is documented, and
// a command the file leaves unbound is still named.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/sjis.h"
#include "tests/tabiro/config/config_fixture.h"

namespace {

struct Documented {
  std::string binding;  // as a binding line writes it: "\[,]"
  std::string command;
};

std::string fileText(const std::string& name) {
  std::ifstream in(std::string(TABIRO_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool isBindingWord(const std::string& w) {
  size_t open = w.find_first_not_of("\\@^");
  return open != std::string::npos && w[open] == '[' && w.size() > open + 2 && w.back() == ']';
}

// The lines under the help's key heading until the next heading: those
// that start with a key, each "KEY... [(note)] Command [what it does]".
std::vector<Documented> helpTable(const std::string& help) {
  std::vector<Documented> out;
  std::vector<std::string> lines = linesOf(help);
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind(sjis("キー (配布の TABIRO.DEF の割り当て)"), 0) == 0;
  });
  EXPECT_NE(at, lines.end()) << "no key heading in the help";
  if (at == lines.end()) return out;
  for (auto l = at + 2; l != lines.end(); ++l) {
    if (l + 1 != lines.end() && (l + 1)->rfind("---", 0) == 0) break;  // the next heading
    std::vector<std::string> w = words(*l);
    if (w.empty() || !isBindingWord(w[0])) continue;
    std::vector<std::string> keys;
    size_t i = 0;
    for (; i < w.size() && (isBindingWord(w[i]) || w[i][0] == '('); ++i)
      if (w[i][0] != '(') keys.push_back(w[i]);
    std::string command = i < w.size() ? w[i] : "";
    for (const std::string& k : keys) out.push_back({k, command});
  }
  return out;
}

// The rows of the README's key table: "| KEYS | `Command` | does |" where
// KEYS lists "`K`" (the key [K]) or "what (`\[K]`)", parted by commas.
std::vector<Documented> readmeTable(const std::string& readme) {
  std::vector<Documented> out;
  std::vector<std::string> lines = linesOf(readme);
  auto at = std::find(lines.begin(), lines.end(), "## Keys (the shipped TABIRO.DEF)");
  EXPECT_NE(at, lines.end()) << "no key heading in the README";
  if (at == lines.end()) return out;
  for (auto l = at + 1; l != lines.end() && l->rfind("## ", 0) != 0; ++l) {
    if (l->rfind("| ", 0) != 0 || l->rfind("| keys", 0) == 0) continue;
    size_t second = l->find(" | ");
    size_t third = l->find(" | ", second + 3);
    std::string keys = l->substr(2, second - 2);
    std::string command = l->substr(second + 3, third - second - 3);
    command.erase(std::remove(command.begin(), command.end(), '`'), command.end());
    // "(`\[,]`)" names the binding of the key before it; a lone "`K`" is [K].
    static const std::regex kItem(R"(\(`([^`\s]+)`\)|`([^`\s]+)`(?!\s*\(`))");
    for (std::sregex_iterator m(keys.begin(), keys.end(), kItem), end; m != end; ++m) {
      const std::string key = (*m)[2].str();
      out.push_back({(*m)[1].matched ? (*m)[1].str() : "[" + key + "]", command});
    }
  }
  return out;
}

std::string bindingText(const KeyBinding& b) {
  char buf[32];
  snprintf(buf, sizeof buf, "%02X/%02X/%s", b.key, b.modifiers, kCommandRows[b.command].name);
  return buf;
}

// The documented pairs read by the real binding-line reader, so both sides
// are compared as the browser sees them.
std::vector<std::string> asBindings(const std::vector<Documented>& table) {
  FreshBindings fresh;
  std::vector<std::string> out;
  for (const Documented& d : table) {
    std::string line = d.binding + " " + d.command;
    int before = bindingCount();
    EXPECT_EQ(addBindingLine(line.c_str()), 0) << "not a binding line: " << line;
    if (bindingCount() > before) out.push_back(bindingText(bindingTable()[before]));
  }
  std::sort(out.begin(), out.end());
  return out;
}

class KeyTablesTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    int code;
    std::string path = std::string(TABIRO_SOURCE_DIR) + "/dist/TABIRO.DEF";
    ASSERT_EQ(readDefinitionFile(path.c_str(), kSpecials, &code), 0) << code;
    for (int i = 0; i < bindingCount(); ++i) {
      shipped_.push_back(bindingText(bindingTable()[i]));
      bound_[bindingTable()[i].command] = true;
    }
    std::sort(shipped_.begin(), shipped_.end());
  }
  std::vector<std::string> shipped_;
  bool bound_[kCommandCount] = {};
};

TEST_F(KeyTablesTest, HelpListsTheShippedBindings) {
  std::vector<Documented> table = helpTable(fileText("dist/TBHELP.TXT"));
  EXPECT_EQ(asBindings(table), shipped_);
}

TEST_F(KeyTablesTest, ReadmeListsTheShippedBindings) {
  std::vector<Documented> table = readmeTable(fileText("README.md"));
  EXPECT_EQ(asBindings(table), shipped_);
}

// A command the shipped file leaves unbound is told of by name, with the
// bound on bindings both texts give.
TEST_F(KeyTablesTest, UnboundCommandsAndTheBoundAreNamed) {
  std::string help = fileText("dist/TBHELP.TXT");
  std::string readme = fileText("README.md");
  for (const CommandRow& row : kCommandRows) {
    if (bound_[row.id]) continue;
    EXPECT_NE(help.find(std::string(" ") + row.name + " "), std::string::npos) << row.name;
    EXPECT_NE(readme.find(std::string("`") + row.name + "`"), std::string::npos) << row.name;
  }
  std::string most = std::to_string(kMaxBindings);
  EXPECT_NE(help.find(sjis("(" + most + " 個まで)")), std::string::npos);
  EXPECT_NE(readme.find("At most " + most + " bindings"), std::string::npos);
}

}  // namespace
