// A test's host text code: UTF-8 (or Shift_JIS) and the terminal's
// ambiguous width while the scope lasts, the scripted machine's Shift_JIS
// back after it.
#pragma once
#include "platform/text_code.h"

struct HostCodeScope {
  TextCode savedCode;
  bool savedWide;
  explicit HostCodeScope(TextCode code, bool ambiguousWide = false)
      : savedCode(hostTextCode()), savedWide(hostAmbiguousWide()) {
    setHostTextCode(code);
    setHostAmbiguousWide(ambiguousWide);
  }
  ~HostCodeScope() {
    setHostTextCode(savedCode);
    setHostAmbiguousWide(savedWide);
  }
  HostCodeScope(const HostCodeScope&) = delete;
  HostCodeScope& operator=(const HostCodeScope&) = delete;
};
