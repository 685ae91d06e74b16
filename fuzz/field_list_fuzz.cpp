// The field-list reader over any text (first byte: which allocation to
// fail, 0 none). Results are 0 to 3, the used slots are a prefix, names
// hold no ASCII capital outside double-byte characters, values are
// trimmed, findField gives the first slot of a name, and nothing leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/field_list.h"
#include "platform/memory.h"
#include "platform/text_code.h"

static void check(bool ok) {
  if (!ok) abort();
}

static bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

static void checkName(const char* name) {
  for (const char* p = name; *p; ++p) {
    if (textStepLength(TextCode::kShiftJis, p) == 2) { ++p; continue; }
    check(!(*p >= 'A' && *p <= 'Z') && *p != ':');
  }
}

static void checkList(FieldList* const* holder) {
  bool gap = false;
  for (int i = 0; i < kFieldListSlots; ++i) {
    const FieldEntry& e = (*holder)->slots[i];
    check((e.name == nullptr) == (e.value == nullptr));
    if (!e.name) { gap = true; continue; }
    check(!gap);
    checkName(e.name);
    size_t n = strlen(e.value);
    check(n == 0 || (!white(e.value[0]) && !white(e.value[n - 1])));
    const char* first = findField(holder, e.name);
    for (int j = 0; j <= i; ++j)
      if (strcmp((*holder)->slots[j].name, e.name) == 0) { check(first == (*holder)->slots[j].value); break; }
  }
}

// One line as a caller hands it over: line end and trailing blanks removed.
static std::string nextLine(const uint8_t*& p, const uint8_t* end) {
  const uint8_t* nl = static_cast<const uint8_t*>(memchr(p, '\n', size_t(end - p)));
  const uint8_t* stop = nl ? nl : end;
  std::string line(reinterpret_cast<const char*>(p), size_t(stop - p));
  p = nl ? nl + 1 : end;
  line.resize(strnlen(line.c_str(), line.size()));
  while (!line.empty() && white(line.back())) line.pop_back();
  return line;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  hostFailAllocationAt(data[0] % 16);
  FieldReader reader;
  FieldList* list = nullptr;
  if (openFieldList(&reader, &list) != 0) {
    check(list == nullptr);
    hostFailAllocationAt(0);
    return 0;
  }
  for (const uint8_t *p = data + 1, *end = data + size; p < end;) {
    int r = addFieldLine(&reader, nextLine(p, end).c_str());
    check(r >= 0 && r <= 3);
  }
  int r = addFieldLine(&reader, "");
  check(r == 1 || r == 3);
  check(closeFieldReader(&reader) == &list);
  checkList(&list);
  freeFieldList(&list);
  check(list == nullptr);
  hostFailAllocationAt(0);
  return 0;
}
