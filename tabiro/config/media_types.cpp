// The media type table, the template and the extension rules. Nothing here
// is freed during a run: entries and rules live until the browser ends.
#include "tabiro/config/media_types.h"

#include <cstring>
#include <strings.h>

#include "platform/memory.h"
#include "tabiro/config/definition_file.h"

namespace {

struct BuiltIn {
  const char* name;
  const char* displayName;
  uint16_t id;
};

// Shift_JIS display names: "不明", "TABIROメッセージ".
const BuiltIn kBuiltIns[] = {
    {"tabiro/unknown", "\x95s\x96\xBE", kUnknownId},
    {"tabiro/message", "TABIRO\x83\x81\x83" "b\x83Z\x81[\x83W", kMessageId},
    {"text/html", "HTML", kHtmlId},
    {"text/plain", "TEXT", kTextId},
};
const char kTemplateDisplay[] = "\x83" "f\x83t\x83H\x83\x8B\x83g\x90\xDD\x92\xE8";  // "デフォルト設定"

MediaType* gHead = nullptr;
MediaType gTemplate;
ExtensionRule* gRules = nullptr;
uint16_t gNextId = kFirstDefinedId;
// Set once the table and template are made; an empty table (no memory for
// the built-ins) must not remake the template over the user's texts.
bool gSetUp = false;

MediaType* newBlankEntry() {
  auto* t = static_cast<MediaType*>(hostAlloc(sizeof(MediaType)));
  if (t) *t = MediaType{};
  return t;
}

MediaType* newEntry(const char* name, const char* display, uint16_t id) {
  auto* t = newBlankEntry();
  if (!t) return nullptr;
  t->id = id;
  t->strings[0] = hostStrdup(name);
  t->strings[1] = hostStrdup(display);
  return t;
}

void append(MediaType* t) {
  MediaType** p = &gHead;
  while (*p) p = &(*p)->next;
  *p = t;
}

void setUp() {
  if (gSetUp) return;
  gSetUp = true;
  for (const auto& b : kBuiltIns) append(newEntry(b.name, b.displayName, b.id));
  gTemplate = MediaType{};
  gTemplate.strings[0] = hostStrdup("default");
  gTemplate.strings[1] = hostStrdup(kTemplateDisplay);
}

void freeStrings(MediaType* t) {
  for (auto& s : t->strings) {
    hostFree(s);
    s = nullptr;
  }
}

// A copy of the template with owned copies of its texts; a text that
// cannot be copied stays unset.
MediaType* copyTemplate() {
  auto* t = newBlankEntry();
  if (!t) return nullptr;
  t->id = gTemplate.id;
  for (int i = 0; i < kMediaTypeStrings; ++i)
    if (gTemplate.strings[i]) t->strings[i] = hostStrdup(gTemplate.strings[i]);
  return t;
}

const char* viewerString(const MediaType* t, int n, int offset) {
  if (n < 1 || n > 6) return nullptr;
  return t->strings[10 * n + offset];
}

// The first word of text after blanks, at most max bytes, into out.
const char* takeWord(const char* text, char* out, size_t max) {
  while (*text == ' ' || *text == '\t') ++text;
  size_t n = strcspn(text, " \t");
  size_t keep = n < max ? n : max;
  memcpy(out, text, keep);
  out[keep] = '\0';
  return text + n;
}

}  // namespace

const char* viewerLabel(const MediaType* t, int n) { return viewerString(t, n, 0); }
const char* viewerCommand1(const MediaType* t, int n) { return viewerString(t, n, 2); }
const char* viewerCommand2(const MediaType* t, int n) { return viewerString(t, n, 3); }

MediaType* mediaTypeList() {
  setUp();
  return gHead;
}

MediaType* mediaTypeTemplate() {
  setUp();
  return &gTemplate;
}

ExtensionRule* extensionRules() { return gRules; }

MediaType* findMediaType(const char* text) {
  char key[kMediaTypeNameMax + 1];
  strncpy(key, text, kMediaTypeNameMax);
  key[kMediaTypeNameMax] = '\0';
  key[strcspn(key, " ;")] = '\0';
  for (MediaType* t = mediaTypeList(); t; t = t->next)
    if (t->strings[0] && strcasecmp(t->strings[0], key) == 0) return t;
  return nullptr;
}

MediaType* mediaTypeFor(const char* text) {
  MediaType* t = findMediaType(text);
  return t ? t : mediaTypeList();
}

MediaType* mediaTypeForExtension(const char* ext) {
  for (ExtensionRule* r = gRules; r; r = r->next)
    if (strcasecmp(r->extension, ext) == 0) return mediaTypeFor(r->mediaType);
  return mediaTypeList();
}

int openMediaTypeSection(SectionContext* context) {
  const char* name = context->instanceName;
  if (!name) return kDefNeedMediaTypeName;
  setUp();
  MediaType* t = strcmp(name, "default") == 0 ? &gTemplate : findMediaType(name);
  if (!t) {
    t = copyTemplate();
    if (!t) return kDefNoMemory;
    t->id = gNextId++;
    hostFree(t->strings[0]);
    t->strings[0] = hostStrdup(name);
    append(t);
  }
  context->byteCount = 0;
  context->bytes = nullptr;
  context->wordCount = 0;
  context->words = nullptr;
  context->stringCount = kMediaTypeStrings;
  context->strings = t->strings;
  return 0;
}

int addExtensionRule(const char* value) {
  ExtensionRule rule{};
  const char* rest = takeWord(value, rule.extension, kExtensionMax);
  if (!rule.extension[0]) return -1;
  takeWord(rest, rule.mediaType, kMediaTypeNameMax);
  if (!rule.mediaType[0]) return -1;
  auto* kept = static_cast<ExtensionRule*>(hostAlloc(sizeof(ExtensionRule)));
  if (!kept) return 0;  // no memory: the line is ignored
  *kept = rule;
  ExtensionRule** p = &gRules;
  while (*p) p = &(*p)->next;
  *p = kept;
  return 0;
}

void resetMediaTypes() {
  while (gHead) {
    MediaType* next = gHead->next;
    freeStrings(gHead);
    hostFree(gHead);
    gHead = next;
  }
  freeStrings(&gTemplate);
  while (gRules) {
    ExtensionRule* next = gRules->next;
    hostFree(gRules);
    gRules = next;
  }
  gNextId = kFirstDefinedId;
  gSetUp = false;
  setUp();
}
