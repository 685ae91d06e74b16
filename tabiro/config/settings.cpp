// The general settings record and the "general" section's open operation.
#include "tabiro/config/settings.h"

#include <cstring>

#include "platform/machine_calls.h"
#include "platform/memory.h"

#include "tabiro/config/section.h"

namespace {

// The first code of each class; the slot is the code less it.
enum : uint16_t { kFirstByteCode = 100, kFirstWordCode = 200, kFirstStringCode = 300 };

struct SettingDefault {
  uint16_t code;
  uint16_t number;   // byte and word settings
  const char* text;  // string settings; a string setting without a row is unset
};

constexpr SettingDefault kDefaults[] = {
    {kCacheInterrupt, kCacheIntDefault, nullptr},
    {kPageScrollAmount, 12, nullptr},
    {kMachineTypeSetting, kMachineDetect, nullptr},
    {kFtpViaProxy, 0, nullptr},
    {kHttpsViaFetch, 0, nullptr},
    {kWidestConsole, 0, nullptr},
    {kScreenColours, 1, nullptr},
    {kProxyPort, 8080, nullptr},
    {kConverterProgram, 0, "MOJI"},
    {kConverterOptions, 0, "/O0 /G3 /Q1"},
    {kCacheProgramOptions, 0, ""},
    {kFetchOptions, 0, ""},
};

constexpr bool inClass(uint16_t code, uint16_t first, int slots) {
  return code >= first && code < first + slots;
}

// Counts the rows of a code: 0 shows a forgotten default, 2 or more a repeated one.
constexpr int rowsFor(uint16_t code) {
  int n = 0;
  for (const SettingDefault& d : kDefaults) n += d.code == code;
  return n;
}

// Every byte and word slot has exactly one row, every row names a slot of
// its class, and a byte default fits a byte.
constexpr bool defaultsFit() {
  // loadSettingDefaults clears only the strings beforehand, so a byte or word slot without a row
  // would keep whatever the new record held.
  for (int i = 0; i < kByteSlots; ++i)
    if (rowsFor(kFirstByteCode + i) != 1) return false;
  for (int i = 0; i < kWordSlots; ++i)
    if (rowsFor(kFirstWordCode + i) != 1) return false;
  for (const SettingDefault& d : kDefaults) {
    bool isByte = inClass(d.code, kFirstByteCode, kByteSlots);
    bool isWord = inClass(d.code, kFirstWordCode, kWordSlots);
    bool isString = inClass(d.code, kFirstStringCode, kStringSlots);
    // Text goes with string codes and no others, so the loader never copies a null; a second row
    // for one string would leak the first row's copy.
    if (rowsFor(d.code) != 1 || (d.text != nullptr) != isString) return false;
    // The loader narrows byte defaults with a cast, which would turn 256 into 0 unnoticed.
    if ((isByte && d.number > 0xFF) || (!isByte && !isWord && d.number != 0)) return false;
  }
  return true;
}
static_assert(defaultsFit(), "one default per setting, of its class");

// 316 gives slot 16, the last; 317 and anything below 300 give -1.
int stringSlot(uint16_t code) {
  return inClass(code, kFirstStringCode, kStringSlots) ? code - kFirstStringCode : -1;
}

}  // namespace

void loadSettingDefaults(GeneralSettings* g) {
  // Strings without a row must read as unset. The old pointers are overwritten, not freed, so a
  // record in use has to go through releaseSettings first.
  for (auto& s : g->strings) s = nullptr;
  for (const SettingDefault& d : kDefaults) {
    if (inClass(d.code, kFirstByteCode, kByteSlots))
      g->bytes[d.code - kFirstByteCode] = uint8_t(d.number);
    else if (inClass(d.code, kFirstWordCode, kWordSlots))
      g->words[d.code - kFirstWordCode] = d.number;
    else
      g->strings[stringSlot(d.code)] = hostStrdup(d.text);
  }
}

void releaseSettings(GeneralSettings* g) {
  for (auto& s : g->strings) {
    hostFree(s);
    s = nullptr;
  }
}

// The 0 for a foreign code looks the same as a stored 0.
uint8_t byteSetting(uint16_t code) {
  if (!inClass(code, kFirstByteCode, kByteSlots)) return 0;
  return generalSettings().bytes[code - kFirstByteCode];
}

uint16_t wordSetting(uint16_t code) {
  if (!inClass(code, kFirstWordCode, kWordSlots)) return 0;
  return generalSettings().words[code - kFirstWordCode];
}

// The text still belongs to the slot: the pointer is good only until setStringSetting replaces
// that setting or the record is released.
const char* stringSetting(uint16_t code) {
  int slot = stringSlot(code);
  return slot < 0 ? nullptr : generalSettings().strings[slot];
}

int setStringSetting(uint16_t code, const char* text) {
  int slot = stringSlot(code);
  if (slot < 0) return -1;
  char*& s = generalSettings().strings[slot];
  // The old text goes before the copy is made, so text must not point into this slot's present
  // value.
  hostFree(s);
  s = text ? hostStrdup(text) : nullptr;
  // Unsetting with a null text counts as success; only a failed copy gives -1.
  return text && !s ? -1 : 0;
}

// Hands out the record's own arrays, not copies, so a write through the context changes the
// setting at once. Opening the section again resets nothing.
int openGeneralSection(SectionContext* context) {
  if (context->instanceName) return kDefInstanceNotAllowed;
  GeneralSettings& g = generalSettings();
  context->byteCount = kByteSlots;
  context->bytes = g.bytes;
  context->wordCount = kWordSlots;
  context->words = g.words;
  context->stringCount = kStringSlots;
  context->strings = g.strings;
  return 0;
}

void completeSettings() {
  const uint16_t codes[] = {kConverterOptions, kFetchOptions};
  for (uint16_t code : codes) {
    const char* s = stringSetting(code);
    if (!s || !*s) setStringSetting(code, " ");
  }
}
