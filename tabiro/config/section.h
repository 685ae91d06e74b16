// What a section of the definition file deals in: the outcome codes of a
// line and the slots an open section offers to the setting lines after
// it. The sections (settings, media types) and the reader share it, so
// neither includes the other.
#pragma once
#include <cstdint>

// Outcomes of one line, the numbers of the message table (tabiro/texts.cpp).
// 1 to 3 are the reader's own and have no message.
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
