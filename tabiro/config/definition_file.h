// The definition file reader: line syntax, numeric setting codes, sections
// and the one report line printed when reading fails. What the codes mean
// lives with the sections (settings.h, media_types.h) and with the special
// settings' handlers, which the caller hands in (start-up gives the key
// bindings and the extension rules); this unit only routes each line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "tabiro/config/section.h"

// A special setting (codes 0-99, 400-65535): its code and the handler
// that takes the unparsed rest of the line, 0 when it took it. A code
// without a handler is a syntax error.
struct SpecialSetting {
  uint16_t code;
  int (*apply)(const char* value);
};

// Reads the whole file once, routing special settings to specials. 0: read to the end; a positive number: the
// 1-based line on which reading stopped; -1: the file could not be opened
// (also when it is a directory or anything else than a regular file).
// A file in UTF-8 (definition_code.h) is read as its Shift_JIS form.
// *code gets the error code (kDefNormal on success). Settings made before a
// faulty line stay in effect.
long readDefinitionFile(const char* path, std::span<const SpecialSetting> specials,
                        int* code);
// The same over size bytes in memory (never -1).
long readDefinitionText(const char* bytes, size_t size,
                        std::span<const SpecialSetting> specials, int* code);

// "[%s の %d 行目に誤りがあります。:%s]\a\n" on standard error (Shift_JIS).
void reportDefinitionError(const char* path, long result, int code);

// The message of an error code, Shift_JIS; "" for codes 1 to 3 and unknown.
const char* definitionErrorMessage(int code);

