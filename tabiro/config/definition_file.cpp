// The definition file reader. It allocates nothing for itself: one 40-byte
// block buffer, one 160-byte line buffer, and each line is taken apart in
// place. Memory is taken only for string values, media type entries and
// extension rules, by the sections that keep them, and for the whole of a
// file written in UTF-8, which is read converted.
#include "tabiro/config/definition_file.h"

#include <cstdlib>
#include <cstring>

#include "common/bytes.h"
#include "common/strings.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/textstream.h"
#include "tabiro/config/definition_code.h"
#include "tabiro/config/media_types.h"
#include "tabiro/config/settings.h"
#include "tabiro/texts.h"

namespace {

// The old reader's buffers: the file comes in blocks of 40 bytes, and a
// line keeps 158 bytes of a 160-byte buffer; definition files are written
// to that line length.
enum { kBlockSize = 40, kLineBuffer = 160, kLineMax = 158 };

struct Section {
  const char* name;
  int (*open)(SectionContext*);
};
const Section kSections[] = {
    {"general", openGeneralSection},
    {"mediatype", openMediaTypeSection},
};

struct Reader {
  int handle;
  const unsigned char* bytes;  // block, or the whole text read from memory
  unsigned char block[kBlockSize];
  long pos, len;
  bool over;  // end of file or a failed read; from the start for memory
};

int nextByte(Reader* r) {
  if (r->pos == r->len) {
    if (r->over) return -1;
    r->len = hostRead(r->handle, r->block, kBlockSize);
    r->bytes = r->block;
    r->pos = 0;
    if (r->len <= 0) {
      r->len = 0;
      r->over = true;
      return -1;
    }
  }
  return r->bytes[r->pos++];
}

// One line into line (NUL-terminated, at most kLineMax bytes). False when
// the file is over: 0x1A, the end or a failed read before any stored byte.
bool readLine(Reader* r, char* line) {
  int n = 0;
  for (;;) {
    int c = nextByte(r);
    if (c == '\n') break;
    if (c == '\r') continue;
    if (c < 0 || c == 0x1A) {
      if (n == 0) return false;
      break;
    }
    if (n < kLineMax) line[n++] = char(c);
  }
  line[n] = '\0';
  return true;
}

char* skipBlanks(char* p) {
  while (isBlank(*p)) ++p;
  return p;
}
// The end of a word: the first byte of stops, or the NUL.
char* wordEnd(char* p, const char* stops) { return p + strcspn(p, stops); }

int digitValue(char c, int base) {
  int v = hexValue(static_cast<unsigned char>(c));
  return v >= 0 && v < base ? v : -1;
}

// Decimal digits, or "$" and hex digits; unsigned 16-bit, wrapping. A lone
// "$" reads as 0.
bool parseNumber(const char* word, uint16_t* out) {
  int base = *word == '$' ? 16 : 10;
  const char* p = base == 16 ? word + 1 : word;
  if (base == 10 && !*p) return false;
  uint16_t v = 0;
  for (; *p; ++p) {
    int d = digitValue(*p, base);
    if (d < 0) return false;
    v = uint16_t(v * base + d);
  }
  *out = v;
  return true;
}

struct ParseState {
  SectionContext context;
  bool sectionOpen;
  std::span<const SpecialSetting> specials;
};

// The next word after blanks, ended in place; null when there is none.
char* takeWord(char* p) {
  p = skipBlanks(p);
  if (!*p) return nullptr;
  *wordEnd(p, " \t") = '\0';
  return p;
}

int openSection(ParseState* s, char* p) {
  char* name = skipBlanks(p + 1);
  char* end = wordEnd(name, "] \t");
  if (end == name) return kDefSyntax;
  char ended = *end;
  *end = '\0';
  size_t len = end - name;
  const Section* found = nullptr;
  for (const auto& sec : kSections)
    if (len <= strlen(sec.name) && memcmp(sec.name, name, len) == 0) {
      found = &sec;
      break;
    }
  if (!found) return kDefWrongSection;
  char* instance = nullptr;
  if (ended == ' ' || ended == '\t') {
    instance = skipBlanks(end + 1);
    *wordEnd(instance, "] \t") = '\0';
    if (!*instance) instance = nullptr;
  }
  SectionContext c{};
  c.instanceName = instance;
  int rc = found->open(&c);
  if (rc != 0) return rc;
  s->context = c;
  s->context.instanceName = nullptr;  // points into the line buffer
  s->sectionOpen = true;
  return kDefHeaderAccepted;
}

// The quoted value of a string setting: after "'" up to the next "'" or
// the end. Null when the opening quote is missing.
char* quotedValue(char* p) {
  p = skipBlanks(p);
  if (*p != '\'') return nullptr;
  ++p;
  *wordEnd(p, "'") = '\0';
  return p;
}

void storeString(char** slot, const char* value) {
  hostFree(*slot);
  *slot = hostStrdup(value);  // no memory: the slot stays unset, no error
}

int applySpecialSetting(std::span<const SpecialSetting> specials, uint16_t code,
                        const char* value) {
  for (const SpecialSetting& special : specials)
    if (special.code == code) return special.apply(value);
  return -1;
}

int settingLine(ParseState* s, char* p) {
  char* end = wordEnd(p, " \t");
  char* rest = *end ? end + 1 : end;
  *end = '\0';
  uint16_t code;
  if (!parseNumber(p, &code)) return kDefSyntax;
  int kind = code / 100, slot = code % 100;
  uint16_t number = 0;
  char* text = rest;
  if (kind == 1 || kind == 2) {
    char* word = takeWord(rest);
    if (!word || !parseNumber(word, &number)) return kDefSyntax;
  } else if (kind == 3) {
    text = quotedValue(rest);
    if (!text) return kDefSyntax;
  }
  if (!s->sectionOpen) return kDefNoSection;
  SectionContext& c = s->context;
  if (kind == 1) {
    if (slot < c.byteCount) c.bytes[slot] = uint8_t(number);
  } else if (kind == 2) {
    if (slot < c.wordCount) c.words[slot] = number;
  } else if (kind == 3) {
    if (slot < c.stringCount) storeString(&c.strings[slot], text);
  } else if (applySpecialSetting(s->specials, code, text) != 0) {
    return kDefSyntax;
  }
  return kDefSettingParsed;
}

// One line: 0 blank or comment, 1 header, 2 setting, 4 and up an error.
int parseLine(ParseState* s, char* line) {
  line[strcspn(line, ";")] = '\0';
  char* p = skipBlanks(line);
  if (!*p) return 0;
  return *p == '[' ? openSection(s, p) : settingLine(s, p);
}

// Every line to its end, or to the first faulty one.
long readLines(Reader* r, std::span<const SpecialSetting> specials, int* code) {
  ParseState s{};
  s.specials = specials;
  char line[kLineBuffer];
  // Wide enough that no file of the host's makes it wrap: a fault on line
  // 65,536 must not read as line 0, which is success.
  long number = 0;
  int rc = kDefNormal;
  while (readLine(r, line)) {
    ++number;
    rc = parseLine(&s, line);
    if (rc >= kDefSyntax) break;
    rc = kDefNormal;
  }
  *code = rc;
  return rc == kDefNormal ? 0 : number;
}

}  // namespace

namespace {

// A file a UTF-8 editor saved, whole in memory as Shift_JIS: the one case
// the reader takes memory of its own.
long readConverted(int handle, std::span<const SpecialSetting> specials, int* code) {
  int64_t size = hostSeek(handle, 0, kSeekEnd);
  char* bytes = size >= 0 && hostSeek(handle, 0, kSeekSet) == 0
                    ? static_cast<char*>(hostAlloc(size_t(size) + 1)) : nullptr;
  if (!bytes) {
    *code = size >= 0 ? kDefNoMemory : kDefCannotOpen;
    return -1;
  }
  size_t have = 0;
  for (long got; have < size_t(size) && (got = hostRead(handle, bytes + have, size_t(size) - have)) > 0;)
    have += size_t(got);
  long result = readDefinitionText(bytes, definitionUtf8ToShiftJis(bytes, have), specials, code);
  hostFree(bytes);
  return result;
}

}  // namespace

long readDefinitionFile(const char* path, std::span<const SpecialSetting> specials,
                        int* code) {
  Reader r{};
  // A directory or a device is no definition file: it cannot be opened as
  // one, rather than read as an empty file that binds no key.
  r.handle = hostOpenRegular(path);
  if (r.handle < 0) {
    *code = kDefCannotOpen;
    return -1;
  }
  long result;
  if (definitionFileIsUtf8(r.handle)) {
    result = readConverted(r.handle, specials, code);
  } else if (hostSeek(r.handle, 0, kSeekSet) != 0) {
    *code = kDefCannotOpen;
    result = -1;
  } else {
    result = readLines(&r, specials, code);
  }
  hostClose(r.handle);
  return result;
}

long readDefinitionText(const char* bytes, size_t size,
                        std::span<const SpecialSetting> specials, int* code) {
  Reader r{};
  r.handle = -1;
  r.bytes = reinterpret_cast<const unsigned char*>(bytes);
  r.len = long(size);
  r.over = true;
  return readLines(&r, specials, code);
}

const char* definitionErrorMessage(int code) {
  return definitionErrorText(code);
}

void reportDefinitionError(const char* path, long result, int code) {
  textPrintf(textStderr(), tabiroText(kDefinitionReportText), path, result,
             definitionErrorMessage(code));
  textFlush(textStderr());
}
