// Directory listing pages: the entries gathered, sorted and written as HTML.
#include "tabiro/core/fetch/dir_listing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/bytes.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/text_builder.h"
#include "platform/text_code.h"
#include "platform/text_table.h"
#include "platform/textstream.h"
#include "tabiro/texts.h"

namespace {

struct Entry {
  char* name;
  bool directory;
  int64_t size;
  int64_t modified;
};

struct Entries {
  Entry* list;
  size_t count;
  size_t room;
  bool failed;  // memory ran out
};

void collect(void* context, const HostDirEntry* e) {
  Entries* all = static_cast<Entries*>(context);
  if (all->failed) return;
  if (all->count == all->room) {
    size_t room = all->room ? all->room * 2 : 64;
    auto* grown = static_cast<Entry*>(hostRealloc(all->list, room * sizeof(Entry)));
    if (grown == nullptr) {
      all->failed = true;
      return;
    }
    all->list = grown, all->room = room;
  }
  char* name = hostStrdup(e->name);
  if (name == nullptr) {
    all->failed = true;
    return;
  }
  all->list[all->count++] = Entry{name, e->directory, e->size, e->modified};
}

void release(Entries* all) {
  for (size_t i = 0; i < all->count; ++i) hostFree(all->list[i].name);
  hostFree(all->list);
}

int byKindThenName(const void* a, const void* b) {
  const Entry* x = static_cast<const Entry*>(a);
  const Entry* y = static_cast<const Entry*>(b);
  if (x->directory != y->directory) return x->directory ? -1 : 1;
  return strcmp(x->name, y->name);
}

// A name on the page takes at most this many columns: one of 255
// characters would break every row of the table over many lines. The
// link keeps the whole name.
constexpr int kNameColumns = 40;

// The host's name (UTF-8) as the page shows it, in the host's code (the
// page says which), every control byte as %XX: a name may hold any byte
// but "/" and NUL, and a 0x1A in the page would end it for the link
// extractor, which reads a page to its DOS end mark. columns > 0 cuts it
// to that many with an ellipsis. A host string, or null without memory.
char* shownName(const char* utf8, int columns) {
  size_t size = strlen(utf8) + 1;
  char* host = static_cast<char*>(hostAlloc(size));
  if (host == nullptr) return nullptr;
  utf8ToHostText(utf8, host, size);
  TextBuilder b;
  for (const char* p = host; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      char escape[3];
      builderPut(&b, escape, percentEscape(c, escape));
    } else {
      builderPutByte(&b, *p);
    }
  }
  hostFree(host);
  char* shown = builderTake(&b);
  if (shown == nullptr || columns <= 0 || hostTextWidth(shown) <= columns) return shown;
  const char* ellipsis = tabiroText(kEllipsisText);
  shown[hostColumnsCut(shown, columns - hostTextWidth(ellipsis))] = '\0';
  TextBuilder cut;
  builderPutText(&cut, shown);
  builderPutText(&cut, ellipsis);
  hostFree(shown);
  return builderTake(&cut);
}

// Text of the page, its markup's bytes as references.
void putHtmlText(TextStream* out, const char* utf8, int columns = 0) {
  char* shown = shownName(utf8, columns);
  if (shown == nullptr) return;
  for (const char* p = shown; *p; ++p) {
    switch (*p) {
      case '&': textPuts("&amp;", out); break;
      case '<': textPuts("&lt;", out); break;
      case '>': textPuts("&gt;", out); break;
      case '"': textPuts("&quot;", out); break;
      default: textWrite(out, p, 1);
    }
  }
  hostFree(shown);
}

// An entry name as a relative link: every byte but the unreserved ones
// escaped, so that no name reads as a scheme, query or fragment.
void putHref(TextStream* out, const char* name) {
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool plain = isAsciiLetter(c) || isAsciiDigit(c) || strchr("-._~", c) != nullptr;
    if (plain) {
      textWrite(out, p, 1);
    } else {
      char escape[3];
      textWrite(out, escape, percentEscape(c, escape));
    }
  }
}

void putDate(TextStream* out, int64_t seconds) {
  time_t t = time_t(seconds);
  struct tm local;
  char text[32];
  if (localtime_r(&t, &local) && strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local))
    textPuts(text, out);
}

void putEntry(TextStream* out, const Entry& e) {
  textPuts("<tr><td><a href=\"", out);
  putHref(out, e.name);
  if (e.directory) textPuts("/", out);
  textPuts("\">", out);
  putHtmlText(out, e.name, kNameColumns);
  if (e.directory) textPuts("/", out);
  textPuts("</a><td align=right>", out);
  if (e.directory)
    textPuts("-", out);
  else
    textPrintf(out, "%lld", static_cast<long long>(e.size));
  textPuts("<td>", out);
  putDate(out, e.modified);
  textPuts("\n", out);
}

void putTitle(TextStream* out, const char* directory) {
  const char* format = tabiroText(kDirectoryTitleText);
  const char* at = strstr(format, "%s");
  if (at == nullptr) {
    textPuts(format, out);
    return;
  }
  textWrite(out, format, size_t(at - format));
  putHtmlText(out, directory);
  textPuts(at + 2, out);
}

bool isRoot(const char* directory) { return strcmp(directory, "/") == 0; }

void putPage(TextStream* out, const char* directory, const Entries& all) {
  // The page is in the host's code, as its own texts and the names are.
  const char* charset = hostTextCode() == TextCode::kUtf8 ? "UTF-8" : "Shift_JIS";
  textPrintf(out, "<html><head><meta charset=\"%s\"><title>", charset);
  putTitle(out, directory);
  textPuts("</title></head><body>\n<h1>", out);
  putTitle(out, directory);
  textPuts("</h1>\n", out);
  if (!isRoot(directory)) {
    textPuts("<p><a href=\"../\">", out);
    textPuts(tabiroText(kParentDirectoryText), out);
    textPuts("</a>\n", out);
  }
  textPuts("<table border=0>\n", out);
  for (size_t i = 0; i < all.count; ++i) putEntry(out, all.list[i]);
  textPuts("</table></body></html>\n", out);
}

}  // namespace

int writeDirectoryListing(const char* directory, const char* outPath, int* error) {
  *error = 0;
  Entries all{nullptr, 0, 0, false};
  if (hostListDirectory(directory, collect, &all) != 0 || all.failed) {
    release(&all);
    return kListingUnreadable;
  }
  if (all.count > 1) qsort(all.list, all.count, sizeof(Entry), byKindThenName);
  TextStream* out = textOpen(outPath, "w");
  int result = kListingNotWritten;
  if (out == nullptr) {
    *error = hostLastError();
  } else {
    putPage(out, directory, all);
    if (textClose(out) == 0) result = kListingWritten;
    else *error = hostLastError();
  }
  release(&all);
  return result;
}
