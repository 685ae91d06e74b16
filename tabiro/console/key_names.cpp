// The key-name table: PC-9801 key numbers by the names binding lines use.
#include "tabiro/console/key_names.h"

#include <cstring>

// Both lookups scan this table from the top and stop at the kNoKey entry, so that entry must stay
// last. ESC is key 0x00, a real key number, so zero could not mark the end. Where two names share
// a number, their order decides which is shown: 0x3B has LEFT and then <--, so both names find the
// key, but the number gives back LEFT.
const KeyName kKeyNames[104] = {
    {"ESC", 0x00},
    {"1", 0x01}, {"2", 0x02}, {"3", 0x03}, {"4", 0x04}, {"5", 0x05},
    {"6", 0x06}, {"7", 0x07}, {"8", 0x08}, {"9", 0x09}, {"0", 0x0A},
    {"-", 0x0B}, {"^", 0x0C}, {"\\", 0x0D}, {"BS", 0x0E}, {"TAB", 0x0F},
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"@", 0x1A}, {"[", 0x1B},
    {"RETURN", 0x1C},
    {"A", 0x1D}, {"S", 0x1E}, {"D", 0x1F}, {"F", 0x20}, {"G", 0x21}, {"H", 0x22},
    {"J", 0x23}, {"K", 0x24}, {"L", 0x25}, {";", 0x26}, {"SEMICOLON", 0x26},
    {":", 0x27}, {"]", 0x28},
    {"Z", 0x29}, {"X", 0x2A}, {"C", 0x2B}, {"V", 0x2C}, {"B", 0x2D}, {"N", 0x2E},
    {"M", 0x2F}, {",", 0x30}, {".", 0x31}, {"/", 0x32}, {"_", 0x33},
    {"SPACE", 0x34}, {"XFER", 0x35}, {"ROLLUP", 0x36}, {"ROLLDOWN", 0x37},
    {"INS", 0x38}, {"DEL", 0x39}, {"UP", 0x3A}, {"LEFT", 0x3B}, {"<--", 0x3B},
    {"RIGHT", 0x3C}, {"-->", 0x3C}, {"DOWN", 0x3D}, {"CLR", 0x3E}, {"HELP", 0x3F},
    {"T-", 0x40}, {"T/", 0x41}, {"T7", 0x42}, {"T8", 0x43}, {"T9", 0x44},
    {"T*", 0x45}, {"T4", 0x46}, {"T5", 0x47}, {"T6", 0x48}, {"T+", 0x49},
    {"T1", 0x4A}, {"T2", 0x4B}, {"T3", 0x4C}, {"T=", 0x4D}, {"T0", 0x4E},
    {"T,", 0x4F}, {"T.", 0x50},
    {"NFER", 0x51},
    {"VF1", 0x52}, {"VF2", 0x53}, {"VF3", 0x54}, {"VF4", 0x55}, {"VF5", 0x56},
    {"F1", 0x62}, {"F2", 0x63}, {"F3", 0x64}, {"F4", 0x65}, {"F5", 0x66},
    {"F6", 0x67}, {"F7", 0x68}, {"F8", 0x69}, {"F9", 0x6A}, {"F10", 0x6B},
    {"TRETURN", 0x79}, {"PC", 0x7A}, {"ZENKAKU", 0x7B},
    {nullptr, kNoKey},
};

uint8_t keyNumberForName(const char* name) {
  const KeyName* k = kKeyNames;
  // The end test comes before strcmp, so the null name of the last entry is never compared.
  for (; k->key != kNoKey; ++k)
    if (strcmp(k->name, name) == 0) break;
  // After a match k rests on that entry, otherwise on the end entry, whose key is kNoKey; one
  // return serves both.
  return k->key;
}

const char* keyNameForNumber(uint8_t key) {
  for (const KeyName* k = kKeyNames; k->key != kNoKey; ++k)
    if (k->key == key) return k->name;
  // Numbers in the gaps, such as 0x57 to 0x61, end here, and so does kNoKey itself, since the loop
  // stops before comparing it.
  return nullptr;
}
