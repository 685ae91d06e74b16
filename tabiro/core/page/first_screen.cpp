// The prefix of a large marked page, cut before a tag, and of a large
// text, cut after a line end: one reading of the file's start, the cut by
// the rule of its kind.
#include "tabiro/core/page/first_screen.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "platform/file.h"
#include "platform/memory.h"
#include "tabiro/core/page/text_sniff.h"

namespace {

// Where a kind of file is cut.
struct PrefixRule {
  int64_t wholeUpTo;  // a file up to this size gets no prefix
  long from;          // the prefix is at least this long, and holds no NUL
  long reach;         // how far past from the mark is looked for
  char mark;          // the byte the cut is at
  bool afterMark;     // cut after it (a line end), else before it (a tag)
};

constexpr PrefixRule kPageRule{kFirstScreenPageBytes, long(kFirstScreenBytes),
                               long(kTagSearchBytes), '<', false};
constexpr PrefixRule kTextRule{kWholeTextBytes, long(kTextPrefixBytes), long(kLineEndSearchBytes),
                               '\n', true};

// The length of the prefix within the bytes read, or 0 for none.
long cutAt(const PrefixRule& rule, const char* bytes, long got) {
  if (got <= rule.from) return 0;
  if (memchr(bytes, '\0', size_t(rule.from)) != nullptr) return 0;
  // A mark the prefix ends with may stand one byte before from.
  long start = rule.afterMark ? rule.from - 1 : rule.from;
  const void* mark = memchr(bytes + start, rule.mark, size_t(got - start));
  if (!mark) return 0;
  return long(static_cast<const char*>(mark) - bytes) + (rule.afterMark ? 1 : 0);
}

// The start of the file when it is large enough to have a prefix: the
// bytes read (buffer's owner is the caller), else 0.
long readStart(const char* path, int64_t wholeUpTo, char* buffer, long size) {
  int in = hostOpen(path, kOpenRead);
  if (in < 0) return 0;
  int64_t length = hostSeek(in, 0, kSeekEnd);
  long got = 0;
  if (length > wholeUpTo && hostSeek(in, 0, kSeekSet) == 0) {
    while (got < size) {
      long n = hostRead(in, buffer + got, size_t(size - got));
      if (n <= 0) break;
      got += n;
    }
  }
  hostClose(in);
  return got;
}

bool writeAll(const char* path, const char* bytes, long length) {
  int out = hostCreate(path);
  if (out < 0) return false;
  bool whole = hostWrite(out, bytes, size_t(length)) == length;
  hostClose(out);
  if (!whole) hostDelete(path);
  return whole;
}

// A declared set of units wider than a byte, by the words its many names
// share ("UTF-16LE", "ucs-2", "UNICODEBIG", "utf32"); a UTF-8 label is
// not one. Errs towards wide: such a text is only converted whole.
bool wideLabel(const char* label) {
  if (!label) return false;
  if (strcasestr(label, "utf-8") || strcasestr(label, "utf8")) return false;
  for (const char* word : {"16", "32", "ucs", "unicode"})
    if (strcasestr(label, word)) return true;
  return false;
}

bool writePrefix(const PrefixRule& rule, const char* path, const char* prefixPath, bool text) {
  const long kReadBytes = rule.from + rule.reach;
  auto* bytes = static_cast<char*>(hostAlloc(size_t(kReadBytes)));
  if (!bytes) return false;
  long got = readStart(path, rule.wholeUpTo, bytes, kReadBytes);
  // A UTF-16 text has no NUL where all its characters lie outside ASCII:
  // its byte-order mark tells it.
  bool marked = text && utf16Marked(reinterpret_cast<const unsigned char*>(bytes), size_t(got));
  long cut = marked ? 0 : cutAt(rule, bytes, got);
  bool written = cut > 0 && writeAll(prefixPath, bytes, cut);
  hostFree(bytes);
  return written;
}

}  // namespace

bool writePagePrefix(const char* page, const char* prefixPath) {
  return writePrefix(kPageRule, page, prefixPath, false);
}

bool writeTextPrefix(const char* text, const char* declared, const char* prefixPath) {
  return !wideLabel(declared) && writePrefix(kTextRule, text, prefixPath, true);
}
