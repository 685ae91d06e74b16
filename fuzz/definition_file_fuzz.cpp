// Any bytes as a definition file, read in memory as start-up reads a file
// (converted first when they are UTF-8): no crash, no read outside a
// buffer, and the result is 0 or the number of a line it has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tabiro/config/configuration.h"
#include "tabiro/config/definition_code.h"
#include "tabiro/config/definition_file.h"
#include "tabiro/console/commands.h"

namespace {

constexpr SpecialSetting kSpecials[] = {{1, addBindingLine}, {11, addExtensionRule}};

// Every line end and every 0x1A can start a line: an upper bound.
long lineBound(const uint8_t* data, size_t size) {
  long lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == 0x1A;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input reads into a configuration of its own.
  Configuration config{};
  KeyBindings bindings{};
  openConfiguration(&config);
  useConfiguration(&config);
  useKeyBindings(&bindings);
  int code = -99;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (definitionTextIsUtf8(text.data(), text.size()))
    text.resize(definitionUtf8ToShiftJis(text.data(), text.size()));
  if (text.size() > size) abort();
  long result = readDefinitionText(text.data(), text.size(), kSpecials, &code);
  if (result < 0 || result > lineBound(data, size)) abort();
  if ((result == 0) != (code == kDefNormal)) abort();
  if (result > 0 && (code < kDefSyntax || code > kDefDuplicateInstance)) abort();
  completeSettings();
  for (int i = 0; i < 4; ++i) {
    mediaTypeForExtension("htm");
    mediaTypeFor("text/html");
  }
  useKeyBindings(nullptr);
  useConfiguration(nullptr);
  releaseConfiguration(&config);
  return 0;
}
