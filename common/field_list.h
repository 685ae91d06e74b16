// Field lists: the in-memory form of header-style texts (response headers,
// order files). The caller reads and trims each line; this unit classifies
// it, joins continuation lines and stores finished fields as lower-case
// name / trimmed value pairs in a fixed block of 32 slots.
#pragma once

constexpr int kFieldListSlots = 32;  // one small block; never grown

struct FieldEntry {
  char* name;   // lower-case ASCII letters, owned by the list; null if empty
  char* value;  // trimmed, owned by the list
};

struct FieldList {
  FieldEntry slots[kFieldListSlots];  // used slots are a prefix
};

// One reading in progress. The field being collected belongs to the
// reader, so readings never share state and an abandoned one leaks nothing
// once closed.
struct FieldReader {
  FieldList** holder;
  char* pending;  // first line plus joined continuations, or null
};

// Results of addFieldLine.
enum {
  kFieldTaken = 0,    // began or continued a field
  kFieldEnd = 1,      // empty line: the block of fields has ended
  kFieldBadLine = 2,  // neither field, continuation of one, nor empty
  kFieldNoRoom = 3,   // out of memory, or a 33rd field
};

// 0, or -1 when the block cannot be allocated (holder and reader unchanged).
int openFieldList(FieldReader* reader, FieldList** holder);
// Feeds one line (line end and trailing white space already removed).
int addFieldLine(FieldReader* reader, const char* line);
// Ends the reading and returns the holder it used. A pending field is not
// completed (feed an empty line first); it is released.
FieldList** closeFieldReader(FieldReader* reader);
// Value of the first field named name (give it in lower case), or null.
const char* findField(FieldList* const* holder, const char* name);
// The same for a field of an order by the ASCII name it is written with
// ("Base-URI"); null also for a name longer than any order's.
const char* findOrderField(FieldList* const* holder, const char* name);
// Releases every string and the block; sets *holder to null.
void freeFieldList(FieldList** holder);

