// The media type table, the template and the extension rules of the
// current configuration, and the look-ups in them.
#include "tabiro/config/media_types.h"

#include <cstring>
#include <strings.h>

#include "platform/memory.h"
#include "platform/text_code.h"
#include "platform/text_table.h"
#include "tabiro/config/section.h"
#include "tabiro/texts.h"

namespace {

// Room for a built-in type's name in Shift_JIS: a few words.
enum { kBuiltInNameField = 64 };

struct BuiltIn {
  // The display name is kept as a text number and turned into text by tabiroText when
  // openMediaTable makes the entry.
  const char* name;
  TabiroText displayName;
  uint16_t id;
};

// The first row becomes the head of the list, which mediaTypeFor and mediaTypeForExtension answer
// when nothing matches, so the order matters. The ids do not follow the order: the message type is
// second but has id 3.
const BuiltIn kBuiltIns[] = {
    {"tabiro/unknown", kUnknownTypeText, kUnknownId},
    {"tabiro/message", kMessageTypeText, kMessageId},
    {"text/html", kHtmlTypeText, kHtmlId},
    {"text/plain", kPlainTypeText, kTextId},
};

MediaTable& table() { return currentMediaTable(); }

MediaType* newBlankEntry() {
  auto* t = static_cast<MediaType*>(hostAlloc(sizeof(MediaType)));
  // Nulls next and the text slots, so append ends the list at this entry and freeStrings never
  // meets a stray pointer.
  if (t) *t = MediaType{};
  return t;
}

// A built-in text as the definition file's texts are held: Shift_JIS,
// whatever the host's code, so a shown name is converted one way.
char* definitionCopy(TabiroText text) {
  if (hostTextCode() != TextCode::kUtf8) return hostStrdup(tabiroText(text));
  char sjis[kBuiltInNameField];
  utf8ToCp932(tabiroText(text), sjis, sizeof sjis);
  return hostStrdup(sjis);
}

MediaType* newEntry(const char* name, TabiroText display, uint16_t id) {
  auto* t = newBlankEntry();
  if (!t) return nullptr;
  t->id = id;
  t->strings[kNameSlot] = hostStrdup(name);
  t->strings[kDisplayNameSlot] = definitionCopy(display);
  return t;
}

// Walks the next pointers to the final null and stores t there, so an empty list needs no case of
// its own. A null t, from newEntry without memory, leaves the list as it was. A real t must have a
// null next.
void append(MediaTable* table, MediaType* t) {
  MediaType** p = &table->head;
  while (*p) p = &(*p)->next;
  *p = t;
}

void freeStrings(MediaType* t) {
  for (auto& s : t->strings) {
    // The slots are nulled because the template stays in its table after this call; a second
    // release must not free the same text again.
    hostFree(s);
    s = nullptr;
  }
}

// A copy of the template with owned copies of its texts; a text that
// cannot be copied stays unset.
MediaType* copyTemplate(const MediaType& defaults) {
  // Starts from a blank entry instead of copying the struct, which would share the text pointers
  // and free them twice.
  auto* t = newBlankEntry();
  if (!t) return nullptr;
  t->id = defaults.id;
  for (int i = 0; i < kMediaTypeStrings; ++i)
    if (defaults.strings[i]) t->strings[i] = hostStrdup(defaults.strings[i]);
  return t;
}

const char* viewerString(const MediaType* t, int n, int offset) {
  // The range check keeps the index inside strings: viewer 2 with offset 3 reads slot 23, code
  // 323, while n = 7 would reach slot 70, one past the end.
  if (n < 1 || n > kViewerSlots) return nullptr;
  return t->strings[kViewerStep * n + offset];
}

// The first word of text after blanks, at most max bytes, into out.
const char* takeWord(const char* text, char* out, size_t max) {
  while (*text == ' ' || *text == '\t') ++text;
  size_t n = strcspn(text, " \t");
  // Only the copy is cut; the result still points past the whole word. With max 7, "backup2024
  // text/plain" stores "backup2" and the next call starts at " text/plain". out needs max + 1
  // bytes, and is "" when no word is left.
  size_t keep = n < max ? n : max;
  memcpy(out, text, keep);
  out[keep] = '\0';
  return text + n;
}

}  // namespace

void openMediaTable(MediaTable* table) {
  *table = MediaTable{};
  table->nextId = kFirstDefinedId;
  for (const auto& b : kBuiltIns) append(table, newEntry(b.name, b.displayName, b.id));
  table->defaults.strings[kNameSlot] = hostStrdup("default");
  table->defaults.strings[kDisplayNameSlot] = definitionCopy(kTemplateTypeText);
}

void releaseMediaTable(MediaTable* table) {
  while (MediaType* t = table->head) {
    // The head moves on before the entry is freed, since next lies inside the entry.
    table->head = t->next;
    freeStrings(t);
    hostFree(t);
  }
  // The template is a member of the table, so its texts are freed but not the struct itself.
  freeStrings(&table->defaults);
  while (ExtensionRule* r = table->rules) {
    table->rules = r->next;
    hostFree(r);
  }
}

const char* viewerLabel(const MediaType* t, int n) { return viewerString(t, n, kViewerLabelSlot); }
const char* viewerCommand1(const MediaType* t, int n) { return viewerString(t, n, kViewerCommand1Slot); }
const char* viewerCommand2(const MediaType* t, int n) { return viewerString(t, n, kViewerCommand2Slot); }

MediaType* mediaTypeList() { return table().head; }
MediaType* mediaTypeTemplate() { return &table().defaults; }
ExtensionRule* extensionRules() { return table().rules; }

MediaType* findMediaType(const char* text) {
  char key[kMediaTypeNameMax + 1];
  strncpy(key, text, kMediaTypeNameMax);
  // strncpy writes no NUL when text has 31 characters or more.
  key[kMediaTypeNameMax] = '\0';
  // Drops parameters, so "text/html; charset=x" is looked up as "text/html".
  key[strcspn(key, " ;")] = '\0';
  for (MediaType* t = mediaTypeList(); t; t = t->next)
    if (mediaTypeName(t) && strcasecmp(mediaTypeName(t), key) == 0) return t;
  return nullptr;
}

MediaType* mediaTypeFor(const char* text) {
  MediaType* t = findMediaType(text);
  return t ? t : mediaTypeList();
}

// The first rule for ext decides, even if its media type has no entry: mediaTypeFor then gives the
// head and later rules for ext are not tried.
MediaType* mediaTypeForExtension(const char* ext) {
  for (ExtensionRule* r = table().rules; r; r = r->next)
    if (strcasecmp(r->extension, ext) == 0) return mediaTypeFor(r->mediaType);
  return mediaTypeList();
}

int openMediaTypeSection(SectionContext* context) {
  const char* name = context->instanceName;
  if (!name) return kDefNeedMediaTypeName;
  MediaTable& types = table();
  // The template is not in the list, so it needs this test of its own. A name that already has an
  // entry reopens it, which lets the file change a built-in type.
  MediaType* t = strcmp(name, "default") == 0 ? &types.defaults : findMediaType(name);
  if (!t) {
    // The template is copied as it stands now; later changes to "default" do not reach this entry.
    t = copyTemplate(types.defaults);
    if (!t) return kDefNoMemory;
    // The first new entry gets id 8, the next 9. Without memory for the entry no id is used up.
    t->id = types.nextId++;
    // Frees the name copied from the template before the slot takes the new one. The new name must
    // be a copy too, because it points into the reader's line buffer.
    hostFree(t->strings[kNameSlot]);
    t->strings[kNameSlot] = hostStrdup(name);
    append(&types, t);
  }
  // With these counts at 0, settingLine accepts codes 100-299 in this section but stores nothing.
  context->byteCount = 0;
  context->bytes = nullptr;
  context->wordCount = 0;
  context->words = nullptr;
  context->stringCount = kMediaTypeStrings;
  context->strings = t->strings;
  return 0;
}

namespace {

// The rule of a code 11 line, linked in after the first `after` rules
// (-1: at the end). 1 when it was kept, 0 when no memory was left for it
// (the line is ignored), -1 when a word is missing.
int insertExtensionRule(const char* value, int after) {
  ExtensionRule rule{};
  const char* rest = takeWord(value, rule.extension, kExtensionMax);
  if (!rule.extension[0]) return -1;
  takeWord(rest, rule.mediaType, kMediaTypeNameMax);
  if (!rule.mediaType[0]) return -1;
  auto* kept = static_cast<ExtensionRule*>(hostAlloc(sizeof(ExtensionRule)));
  if (!kept) return 0;
  *kept = rule;
  ExtensionRule** p = &table().rules;
  for (int passed = 0; *p && passed != after; ++passed) p = &(*p)->next;
  kept->next = *p;
  *p = kept;
  return 1;
}

}  // namespace

int addExtensionRule(const char* value) { return insertExtensionRule(value, -1) < 0 ? -1 : 0; }

int addUserExtensionRule(const char* value) {
  MediaTable& t = table();
  int rc = insertExtensionRule(value, t.userRules);
  if (rc > 0) ++t.userRules;
  return rc < 0 ? -1 : 0;
}
