// Form values made readable on the console and taken back from it, a
// character the code lacks as "?".
#include "tabiro/core/page/form_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/memory.h"
#include "platform/text_builder.h"
#include "platform/text_code.h"
#include "platform/utf8.h"
#include "tabiro/console/screen.h"
#include "tabiro/texts.h"

// Carries form values between UTF-8 and the host's text code, one character at a time through a
// TextBuilder. Line feeds leave as a printable mark and return as line feeds, so a mark already in
// the value also returns as a break. The file note reuses the outward conversion for its path.
char* formTextForConsole(const char* utf8) {
  TextBuilder t;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
  size_t n = strlen(reinterpret_cast<const char*>(s));
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    size_t length = utf8Decode(s + i, n - i, &cp);
    // A length of 0 means the bytes did not decode; utf8BadLength then gives the step, so the loop
    // moves on.
    i += length ? length : utf8BadLength(s + i, n - i);
    // Dropping CR makes "a\r\nb" show one mark, not two.
    if (cp == '\r') continue;
    if (cp == '\n') cp = kLineBreakMark;
    uint8_t out[kTextCharMax];
    size_t bytes = textEncodeChar(hostTextCode(), cp, out);
    if (bytes == 0) {
      out[0] = '?';
      bytes = 1;
    }
    builderPut(&t, reinterpret_cast<const char*>(out), bytes);
  }
  return builderTake(&t);
}

char* formTextFromConsole(const char* sjis) {
  TextBuilder t;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(sjis ? sjis : "");
  size_t n = strlen(reinterpret_cast<const char*>(s));
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    i += textDecodeChar(hostTextCode(), s + i, n - i, &cp);
    if (cp == kTextNoChar) cp = '?';
    if (cp == kLineBreakMark) cp = '\n';
    char out[4];
    builderPut(&t, out, size_t(utf8Encode(cp, out)));
  }
  return builderTake(&t);
}

const char* fileNote(const char* utf8Path, int error) {
  static char note[kFieldCapacity];
  char* path = formTextForConsole(utf8Path);
  const char* why = error == EINVAL ? tabiroText(kNotRegularFileText) : errorReasonText(error);
  // Without memory path is null, and the note still gives the reason.
  snprintf(note, sizeof note, tabiroText(kFileNotSentText), why, path ? path : "");
  hostFree(path);
  // The cut counts columns, since a character's bytes and width can differ.
  note[hostColumnsCut(note, screenTextColumns())] = '\0';
  return note;
}
