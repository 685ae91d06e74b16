// Field lists. Lines are classified with the pattern matcher, collected
// into the reader's pending field (continuations joined), and finished
// fields stored as lower-case name / trimmed value in the first free slot.
#include "common/field_list.h"

#include <cstring>

#include "common/bytes.h"
#include "common/pattern.h"
#include "common/strings.h"
#include "platform/memory.h"
#include "platform/text_code.h"

namespace {

// Longer than any field name an order of the programs' own is written with.
constexpr size_t kOrderNameMax = 40;

// The result is a new block the caller owns; copying nb + 1 bytes brings b's terminator with it.
char* joinTexts(const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b);
  char* p = static_cast<char*>(hostAlloc(na + nb + 1));
  if (!p) return nullptr;
  memcpy(p, a, na);
  memcpy(p + na, b, nb + 1);
  return p;
}

enum LineKind { kFieldLine, kContinuation, kEmptyLine, kOtherLine };

// A field name must start the line and run up to the colon without a blank: " a: b" is therefore a
// continuation, and "a : b" is kOtherLine.
LineKind classifyFieldLine(const char* line) {
  PatternMatch m;
  if (matchPattern(&m, line, "^[^: \\t]+:")) return kFieldLine;
  if (line[0] == ' ' || line[0] == '\t') return kContinuation;
  return line[0] == '\0' ? kEmptyLine : kOtherLine;
}

// Only the first blank of the line is dropped: "a: b" followed by "  c" joins to "a: b c". If
// joining fails, the text collected so far is released too and pending becomes null.
int collectContinuation(FieldReader* r, const char* line) {
  if (!r->pending) return kFieldBadLine;
  char* joined = joinTexts(r->pending, line + 1);
  hostFree(r->pending);
  r->pending = joined;
  return joined ? kFieldTaken : kFieldNoRoom;
}

// Hands back a finished field text in *finished (the caller frees it).
int collectFieldLine(FieldReader* r, const char* line, char** finished) {
  *finished = nullptr;
  switch (classifyFieldLine(line)) {
    case kFieldLine:
      *finished = r->pending;
      // The previous field has already been handed over in *finished, so addFieldLine still stores
      // it when this copy fails.
      r->pending = hostStrdup(line);
      return r->pending ? kFieldTaken : kFieldNoRoom;
    case kContinuation:
      return collectContinuation(r, line);
    case kEmptyLine:
      *finished = r->pending;
      r->pending = nullptr;
      return kFieldEnd;
    case kOtherLine:
      break;
  }
  // A line of no known kind also discards the field being collected; it never reaches the list.
  hostFree(r->pending);
  r->pending = nullptr;
  return kFieldBadLine;
}

// The slot is written only once both copies exist, so a failure leaves it free. Repeated names are
// not merged: each takes its own slot.
bool putField(FieldList* list, const char* name, size_t nameLength, const char* value) {
  FieldEntry* slot = nullptr;
  for (FieldEntry& e : list->slots)
    if (!e.name) { slot = &e; break; }
  if (!slot) return false;
  char* n = hostStrndup(name, nameLength);
  char* v = hostStrdup(value);
  if (!n || !v) {
    hostFree(n);
    hostFree(v);
    return false;
  }
  *slot = FieldEntry{n, v};
  return true;
}

// The first colon that is a character of its own (the matcher's reading),
// lower-casing ASCII capitals before it; double-byte characters untouched.
char* cutName(char* text) {
  for (char* p = text;; ++p) {
    unsigned char b = (unsigned char)*p;
    if (b == ':' || b == '\0') return p;
    if (size_t step = textStepLength(TextCode::kShiftJis, p); step > 1) {
      p += step - 1;
      continue;
    }
    *p = asciiLower(*p);
  }
}

bool storeFinished(FieldList* list, char* text) {
  char* colon = cutName(text);
  char* value = *colon ? trimBoth(colon + 1) : colon;
  return putField(list, text, size_t(colon - text), value);
}

}  // namespace

// Zeroing the block makes every name null, which is how putField recognises a free slot. A list
// already in *holder is overwritten, not released.
int openFieldList(FieldReader* reader, FieldList** holder) {
  auto* list = static_cast<FieldList*>(hostAlloc(sizeof(FieldList)));
  if (!list) return -1;
  memset(list, 0, sizeof *list);
  *holder = list;
  reader->holder = holder;
  reader->pending = nullptr;
  return 0;
}

// A field is stored one step late, when the next field line or the empty line shows that it is
// complete. A failed store turns even kFieldEnd into kFieldNoRoom.
int addFieldLine(FieldReader* reader, const char* line) {
  char* finished;
  int result = collectFieldLine(reader, line, &finished);
  if (finished && !storeFinished(*reader->holder, finished)) result = kFieldNoRoom;
  hostFree(finished);
  return result;
}

FieldList** closeFieldReader(FieldReader* reader) {
  FieldList** holder = reader->holder;
  hostFree(reader->pending);
  *reader = FieldReader{nullptr, nullptr};
  return holder;
}

// The comparison is exact because stored names are already lower-cased. The value still belongs to
// the list and is valid until freeFieldList.
const char* findField(FieldList* const* holder, const char* name) {
  if (!holder || !*holder) return nullptr;
  for (const FieldEntry& e : (*holder)->slots)
    if (e.name && strcmp(e.name, name) == 0) return e.value;
  return nullptr;
}

const char* findOrderField(FieldList* const* holder, const char* name) {
  char key[kOrderNameMax + 1];
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n == kOrderNameMax) return nullptr;
    key[n] = asciiLower(name[n]);
  }
  key[n] = '\0';
  return findField(holder, key);
}

void freeFieldList(FieldList** holder) {
  if (!*holder) return;
  for (FieldEntry& e : (*holder)->slots) {
    hostFree(e.name);
    hostFree(e.value);
  }
  hostFree(*holder);
  *holder = nullptr;
}
