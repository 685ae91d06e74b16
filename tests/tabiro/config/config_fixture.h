// Definition-file fixtures: a scratch directory, files written byte for
// byte, a fresh configuration per test, and a summary of what a
// read left behind as exact text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/scratch_dir.h"
#include "tests/tabiro/fresh_state.h"
#include "tabiro/config/definition_file.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/console/commands.h"

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path;
  }
  std::string write(const std::string& bytes, const char* name = "TEST.DEF") {
    std::string path = dir_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  // Reads bytes as a definition file, with the special settings start-up
  // gives it; *code gets the error code.
  int read(const std::string& bytes, int* code) {
    *code = -99;
    return readDefinitionFile(write(bytes).c_str(), kSpecials, code);
  }
  static constexpr SpecialSetting kSpecials[] = {{1, addBindingLine}, {11, addExtensionRule}};
  ScratchDir scratch_{"config_test"};
  std::string dir_;
  FreshConfiguration state_;
};

// "b101" byte, "w200" word, "s300" string ("-" unset), "types" the table
// as "name:id" lines, "bindings" as "key/mods/command".
inline std::string probe(const std::string& what) {
  int code = what.size() > 1 ? atoi(what.c_str() + 1) : 0;
  switch (what[0]) {
    case 'b': return std::to_string(byteSetting(uint16_t(code)));
    case 'w': return std::to_string(wordSetting(uint16_t(code)));
    case 's': {
      const char* s = stringSetting(uint16_t(code));
      return s ? std::string("'") + s + "'" : "-";
    }
    case 't': {
      std::string out;
      for (MediaType* t = mediaTypeList(); t; t = t->next)
        out += std::string(mediaTypeName(t) ? mediaTypeName(t) : "-") + ":" +
               std::to_string(t->id) + " ";
      return out;
    }
    default: {
      std::string out;
      char buf[32];
      for (int i = 0; i < bindingCount(); ++i) {
        const KeyBinding& b = bindingTable()[i];
        snprintf(buf, sizeof buf, "%02X/%02X/%d ", b.key, b.modifiers, b.command);
        out += buf;
      }
      return out;
    }
  }
}
