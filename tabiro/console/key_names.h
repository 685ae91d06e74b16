// Names of the PC-9801 keys as binding lines write them.
#pragma once
#include <cstdint>

enum : uint8_t { kNoKey = 0xFF };

struct KeyName {
  const char* name;
  uint8_t key;
};

// 103 names in key-number order, aliases right after their key, then an
// entry with key kNoKey and a null name.
extern const KeyName kKeyNames[104];

// The key number of the first entry whose name equals name exactly
// (case-sensitive), or kNoKey.
uint8_t keyNumberForName(const char* name);
// The first name of a key number, or null.
const char* keyNameForNumber(uint8_t key);
