// Command names and the binding table that code 1 lines fill. The
// bindings are read-only once the definition file has been read.
#include "tabiro/console/commands.h"

#include <cstring>

#include "common/installed.h"
#include "common/strings.h"
#include "tabiro/console/key_event.h"
#include "tabiro/console/key_names.h"

namespace {

// The one table that adding, rebinding and look-up share; an installed KeyBindings must be in
// place before a well-formed line is stored or a key is looked up.
Installed<KeyBindings> gCurrent("key bindings");  // by the browser record, or a test

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Prefix characters before "[": "\" SHIFT, "@" GRPH, "^" CTRL.
uint8_t modifierFor(char c) {
  switch (c) {
    case '\\': return kShiftBit;
    case '@': return kGrphBit;
    case '^': return kCtrlBit;
    default: return 0;
  }
}

// Copies at most size - 1 bytes of [begin, end) into out.
void copyRange(const char* begin, const char* end, char* out, size_t size) {
  // Longer input is cut without notice. For command names that is harmless: 31 bytes are kept and
  // the longest name in the table has 23, so a cut one matches no row.
  size_t n = size_t(end - begin) < size - 1 ? size_t(end - begin) : size - 1;
  memcpy(out, begin, n);
  out[n] = '\0';
}

}  // namespace

KeyBindings* useKeyBindings(KeyBindings* b) { return gCurrent.install(b); }

KeyBindings& keyBindings() { return gCurrent.get(); }

int16_t commandIdForName(const char* name) {
  for (const CommandRow& row : kCommandRows)
    if (strcmp(row.name, name) == 0 || (row.oldName && strcmp(row.oldName, name) == 0))
      return row.id;
  return kCmdNone;
}

namespace {

struct BindingLine {
  uint8_t key, modifiers;
  int16_t command;
};

// Writes *out only on success. "\^[KEY] Top" gives modifiers 01h | 10h = 11h and command 4,
// provided KEY is a known key name.
int readBindingLine(const char* value, BindingLine* out) {
  const char* p = skipBlanks(value);
  uint8_t modifiers = 0;
  // Prefixes are ORed together, so their order and repeats do not matter; the NUL also yields 0
  // and ends the loop.
  for (uint8_t m; (m = modifierFor(*p)) != 0; ++p) modifiers |= m;
  if (*p != '[') return -1;
  const char* name = p + 1;
  // The name runs to the first blank, not the first "]", so a key name may itself contain "]".
  const char* blank = name + strcspn(name, " \t");
  // An empty name must stop here, since blank - 1 would lie before name and the length would wrap
  // to a huge size.
  if (!*blank || blank == name) return -1;
  char key[32], command[32];
  copyRange(name, blank - 1, key, sizeof key);  // drops the closing "]"
  uint8_t number = keyNumberForName(key);
  if (number == kNoKey) return -1;
  const char* c = skipBlanks(blank);
  // Text after the command's next blank is ignored.
  copyRange(c, c + strcspn(c, " \t"), command, sizeof command);
  int16_t id = commandIdForName(command);
  if (id < 0) return -1;
  *out = BindingLine{number, modifiers, id};
  return 0;
}

}  // namespace

int addBindingLine(const char* value) {
  BindingLine line;
  if (readBindingLine(value, &line) != 0) return -1;
  addBinding(line.key, line.modifiers, line.command);
  return 0;
}

int rebindLine(const char* value) {
  BindingLine line;
  if (readBindingLine(value, &line) != 0) return -1;
  KeyBindings& b = keyBindings();
  for (int i = 0; i < b.count; ++i) {
    KeyBinding& e = b.entries[i];
    if (e.key == line.key && e.modifiers == line.modifiers) {
      e.command = line.command;
      return 0;
    }
  }
  addBinding(line.key, line.modifiers, line.command);
  return 0;
}

void addBinding(uint8_t key, uint8_t modifiers, int16_t command) {
  KeyBindings& b = keyBindings();
  // count is also the next free index, so this test keeps writes inside entries.
  if (b.count < kMaxBindings) b.entries[b.count++] = KeyBinding{key, modifiers, command};
}

int16_t commandForKey(uint8_t key, uint16_t shift) {
  const KeyBindings& b = keyBindings();
  // Bits outside 19h are dropped: shift 03h becomes 01h and still finds a SHIFT binding.
  uint8_t kept = uint8_t(shift & kModifierMask);
  for (int i = 0; i < b.count; ++i)
    if (b.entries[i].key == key && b.entries[i].modifiers == kept) return b.entries[i].command;
  return kCmdNone;
}

int bindingCount() { return keyBindings().count; }
const KeyBinding* bindingTable() { return keyBindings().entries; }
