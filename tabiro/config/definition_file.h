// The definition file reader: line syntax, numeric setting codes, sections
// and the one report line printed when reading fails. What the codes mean
// lives with the sections (settings.h, media_types.h) and the bindings
// (console/commands.h); this unit only routes each line to them.
#pragma once
#include <cstdint>

// Outcomes of one line, indexed into the message table. 1 to 3 are the
// reader's own and have no message.
enum DefinitionError : int {
  kDefNormal = 0,
  kDefHeaderAccepted = 1,
  kDefSettingParsed = 2,
  kDefUnused3 = 3,
  kDefSyntax = 4,
  kDefWrongSection = 5,
  kDefNoSection = 6,
  kDefCannotOpen = 7,
  kDefInstanceNotAllowed = 8,
  kDefNoMemory = 9,
  kDefNoMoreInstances = 10,
  kDefNeedMediaTypeName = 11,
  kDefDuplicateInstance = 12,
};

// What the open section offers to the setting lines that follow it.
struct SectionContext {
  const char* instanceName;  // null: none
  uint8_t byteCount;
  uint8_t* bytes;
  uint8_t wordCount;
  uint16_t* words;
  uint8_t stringCount;
  char** strings;  // each an owned (malloc'ed) text or null
};

// Reads the whole file once. 0: read to the end; a positive number: the
// 1-based line on which reading stopped; -1: the file could not be opened.
// *code gets the error code (kDefNormal on success). Settings made before a
// faulty line stay in effect.
int16_t readDefinitionFile(const char* path, int* code);

// "[%s の %d 行目に誤りがあります。:%s]\a\n" on standard error (Shift_JIS).
void reportDefinitionError(const char* path, int result, int code);

// The message of an error code, Shift_JIS; "" for codes 1 to 3 and unknown.
const char* definitionErrorMessage(int code);

// Special settings (codes 0-99, 400-65535): 1 binds a key, 11 adds an
// extension rule; every other code fails. value is the unparsed rest.
int applySpecialSetting(uint16_t code, const char* value);
