// The general settings record and the "general" section's open operation.
#include "tabiro/config/settings.h"

#include <cstring>

#include "platform/memory.h"

#include "tabiro/config/definition_file.h"

namespace {

struct StringDefault {
  uint16_t code;
  const char* text;
};

const StringDefault kStringDefaults[] = {
    {kConverterProgram, "MOJI"},
    {kConverterOptions, "/O0 /G3 /Q1"},
    {kCacheProgramOptions, ""},
    {kFetchOptions, ""},
};

GeneralSettings gSettings;
bool gReady = false;

void loadDefaults() {
  gSettings.bytes[0] = 0x72;  // cacheInterrupt
  gSettings.bytes[1] = 12;    // pageScrollAmount
  gSettings.bytes[2] = 0x0F;  // machineTypeSetting: detect
  gSettings.bytes[3] = 0;     // ftpViaProxy
  gSettings.bytes[4] = 0;     // httpsViaFetch
  gSettings.words[0] = 8080;  // proxyPort
  for (auto& s : gSettings.strings) s = nullptr;
  for (const auto& d : kStringDefaults) setStringSetting(d.code, d.text);
}

int stringSlot(uint16_t code) {
  if (code < 300 || code >= 300 + kStringSlots) return -1;
  return code - 300;
}

}  // namespace

GeneralSettings& generalSettings() {
  if (!gReady) {
    gReady = true;
    loadDefaults();
  }
  return gSettings;
}

uint8_t byteSetting(uint16_t code) {
  if (code < 100 || code >= 100 + kByteSlots) return 0;
  return generalSettings().bytes[code - 100];
}

uint16_t wordSetting(uint16_t code) {
  if (code < 200 || code >= 200 + kWordSlots) return 0;
  return generalSettings().words[code - 200];
}

const char* stringSetting(uint16_t code) {
  int slot = stringSlot(code);
  return slot < 0 ? nullptr : generalSettings().strings[slot];
}

int setStringSetting(uint16_t code, const char* text) {
  int slot = stringSlot(code);
  if (slot < 0) return -1;
  char*& s = generalSettings().strings[slot];
  hostFree(s);
  s = text ? hostStrdup(text) : nullptr;
  return text && !s ? -1 : 0;
}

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

void resetGeneralSettings() {
  GeneralSettings& g = generalSettings();
  for (auto& s : g.strings) {
    hostFree(s);
    s = nullptr;
  }
  loadDefaults();
}
