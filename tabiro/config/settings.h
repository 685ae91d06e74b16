// The general settings: one record of numbered settings with built-in
// defaults, written by the "general" section of the definition file.
#pragma once
#include <cstdint>

struct SectionContext;

// Setting numbers. Byte settings are 100-105, the word setting 200, the
// string settings 300-316; the slot is the number modulo 100.
enum SettingCode : uint16_t {
  kCacheInterrupt = 100,
  kPageScrollAmount = 101,
  kMachineTypeSetting = 102,
  kFtpViaProxy = 103,
  kHttpsViaFetch = 104,  // ours: non-zero retrieves https like http
  kWidestConsole = 105,  // ours: the widest console on a wide UTF-8 terminal; 0 its width
  kScreenColours = 106,  // ours: 1 links, code and fields in colour where the terminal has them; 0 none
  kProxyPort = 200,
  kProxyHost = 300,
  kWorkDirectoryBase = 309,
  kConverterProgram = 310,
  kConverterOptions = 311,
  kCacheProgram = 312,
  kCacheProgramOptions = 313,
  kFetchOptions = 315,
  kHomePage = 316,  // ours: the home page's URL or path (WWW_HOME comes first)
};

// One slot per code of each class: the old 100-103 and our 104-105, 200,
// and the old 300-315 and our 316.
enum : uint8_t { kByteSlots = 7, kWordSlots = 1, kStringSlots = 17 };

struct GeneralSettings {
  uint8_t bytes[kByteSlots];      // 100 + i
  uint16_t words[kWordSlots];     // 200 + i
  char* strings[kStringSlots];    // 300 + i; owned (malloc'ed) or null = unset
};

// The built-in defaults into a new record; a default text that cannot be
// copied stays unset.
void loadSettingDefaults(GeneralSettings* g);
// Frees every owned text; the slots are left unset.
void releaseSettings(GeneralSettings* g);

// The record of the configuration in use (kept by configuration.cpp).
GeneralSettings& generalSettings();

// By setting number; a number outside the class answers 0 / null.
uint8_t byteSetting(uint16_t code);
uint16_t wordSetting(uint16_t code);
const char* stringSetting(uint16_t code);  // null when unset

// Named readers for the settings the browser acts on.
inline uint8_t cacheInterrupt() { return byteSetting(kCacheInterrupt); }
inline uint8_t pageScrollAmount() { return byteSetting(kPageScrollAmount); }
inline uint8_t machineTypeSetting() { return byteSetting(kMachineTypeSetting); }
inline uint8_t ftpViaProxy() { return byteSetting(kFtpViaProxy); }
inline uint8_t httpsViaFetch() { return byteSetting(kHttpsViaFetch); }
inline uint8_t widestConsole() { return byteSetting(kWidestConsole); }
inline uint8_t screenColours() { return byteSetting(kScreenColours); }
inline uint16_t proxyPort() { return wordSetting(kProxyPort); }
inline const char* proxyHost() { return stringSetting(kProxyHost); }
inline const char* workDirectoryBase() { return stringSetting(kWorkDirectoryBase); }
inline const char* converterProgram() { return stringSetting(kConverterProgram); }
inline const char* converterOptions() { return stringSetting(kConverterOptions); }
inline const char* cacheProgram() { return stringSetting(kCacheProgram); }
inline const char* cacheProgramOptions() { return stringSetting(kCacheProgramOptions); }
inline const char* fetchOptions() { return stringSetting(kFetchOptions); }
inline const char* homePageSetting() { return stringSetting(kHomePage); }

// Replaces a string setting with a copy of text (null: unset). 0, or -1
// when the copy cannot be made (the slot is then unset).
int setStringSetting(uint16_t code, const char* text);

// The open operation of "general": error 8 with an instance name, else
// offers the slots above and returns 0.
int openGeneralSection(SectionContext* context);

// After the definition file (also a failed read): 311 and 315 become " "
// when unset or empty.
void completeSettings();
