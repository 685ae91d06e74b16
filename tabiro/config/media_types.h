// The media type table (built-in entries, the "default" template and the
// entries the definition file makes), the extension rules, and the
// look-ups that turn a Content-Type or a file extension into an entry.
#pragma once
#include <cstdint>

struct SectionContext;

enum : uint8_t { kMediaTypeStrings = 70 };
enum : uint16_t { kUnknownId = 0, kHtmlId = 1, kTextId = 2, kMessageId = 3, kFirstDefinedId = 8 };
// The old program's fields: only the first 31 characters of a type name
// and 7 of an extension count, and old files rely on the cut.
enum { kMediaTypeNameMax = 31, kExtensionMax = 7 };

// strings[i] is code 300 + i: the name, the display name, and for viewer
// n (1 to kViewerSlots) its label and its two commands at 10n + the slot.
enum : uint8_t {
  kNameSlot = 0,
  kDisplayNameSlot = 1,
  kViewerSlots = 6,
  kViewerStep = 10,
  kViewerLabelSlot = 0,
  kViewerCommand1Slot = 2,
  kViewerCommand2Slot = 3,
};
static_assert(kViewerStep * kViewerSlots + kViewerCommand2Slot < kMediaTypeStrings);

struct MediaType {
  MediaType* next;
  uint16_t id;
  char* strings[kMediaTypeStrings];  // owned (malloc'ed) or null = unset
};

struct ExtensionRule {
  ExtensionRule* next;
  char extension[kExtensionMax + 1];
  char mediaType[kMediaTypeNameMax + 1];
};

// The table of one configuration. Nothing in it is freed during a run:
// entries and rules live until the configuration is released.
struct MediaTable {
  MediaType* head;       // "tabiro/unknown", the other built-ins, then the file's entries
  MediaType defaults;    // the template "default", copied into every new entry
  ExtensionRule* rules;  // the user's code 11 lines, then the shipped file's, each in file order
  int userRules;         // how many of the first rules are the user's
  uint16_t nextId;       // the id the next entry of the file gets
};

// The four built-in entries, the plain template, no rules. Without memory
// for an entry the table is shorter (possibly empty); never remade later.
void openMediaTable(MediaTable* table);
// Frees every entry, text and rule.
void releaseMediaTable(MediaTable* table);
// The table of the configuration in use (kept by configuration.cpp).
MediaTable& currentMediaTable();

inline const char* mediaTypeName(const MediaType* t) { return t->strings[kNameSlot]; }
// In Shift_JIS, the definition file's code, built-in names too.
inline const char* displayName(const MediaType* t) { return t->strings[kDisplayNameSlot]; }
// n = 1 to 6; null when unset or n is out of range.
const char* viewerLabel(const MediaType* t, int n);
const char* viewerCommand1(const MediaType* t, int n);
const char* viewerCommand2(const MediaType* t, int n);

// The head of the current configuration's list ("tabiro/unknown").
MediaType* mediaTypeList();
// The template "default" copied into every new entry.
MediaType* mediaTypeTemplate();
ExtensionRule* extensionRules();

// At most 31 characters, cut at the first space and ";", compared without
// regard to ASCII case against the whole name. Null when none matches.
MediaType* findMediaType(const char* text);
// findMediaType, or the head of the list; never null.
MediaType* mediaTypeFor(const char* text);
// The first extension rule for ext (any case) answers mediaTypeFor its
// media type name; no rule: the head. Never null.
MediaType* mediaTypeForExtension(const char* ext);

// The open operation of "mediatype": 0, 9 (no memory) or 11 (no name).
int openMediaTypeSection(SectionContext* context);
// Special setting 11: "EXT media/type". 0, or -1 when a word is missing.
int addExtensionRule(const char* value);
// The same line of the user's own file: the rule goes after the user's
// earlier ones and before the shipped file's, so it wins over them.
int addUserExtensionRule(const char* value);
