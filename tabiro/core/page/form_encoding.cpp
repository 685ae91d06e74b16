// Form bodies: each text converted once to the form's set, then written
// into one growing block.
#include "tabiro/core/page/form_encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/web_charset.h"

namespace {

// The web's encoding labels are under 20 characters: a longer word of
// accept-charset names none of them.
constexpr size_t kCharsetLabelMax = 40;
constexpr size_t kFileChunk = 8192;

// Lone CR and lone LF become CR LF, as browsers send a textarea's lines.
char* normalisedBreaks(const char* text) {
  TextBuilder b;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      builderPut(&b, "\r\n", 2);
      if (*p == '\r' && p[1] == '\n') ++p;
    } else {
      builderPutByte(&b, *p);
    }
  }
  return builderTake(&b);
}

// text in charset into *out; false without memory or for a set the host lacks.
bool convert(const char* charset, const char* text, char** out, size_t* length, int* failure) {
  char* lines = normalisedBreaks(text ? text : "");
  if (!lines) {
    *failure = kFormNoMemory;
    return false;
  }
  int rc = hostEncodeFromUtf8(charset, lines, strlen(lines), out, length);
  hostFree(lines);
  if (rc != 0) *failure = hostWebCharset(charset) ? kFormNoMemory : kFormNoCharset;
  return rc == 0;
}

bool keptInQuery(unsigned char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '*' || c == '-' || c == '.' || c == '_';
}

void putUrlencoded(TextBuilder* b, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (keptInQuery(c)) {
      builderPutByte(b, bytes[i]);
    } else if (c == ' ') {
      builderPutByte(b, '+');
    } else {
      builderPutEscape(b, c);
    }
  }
}

// One text converted and written by how.
bool putConverted(TextBuilder* b, const char* charset, const char* text, int* failure,
                  void (*how)(TextBuilder*, const char*, size_t)) {
  char* bytes = nullptr;
  size_t length = 0;
  if (!convert(charset, text, &bytes, &length, failure)) return false;
  how(b, bytes, length);
  hostFree(bytes);
  return true;
}

int finish(TextBuilder* b, int failure, FormBody* out) {
  if (failure != kFormEncoded) {
    builderFree(b);
    return failure;
  }
  size_t length = b->length;
  char* bytes = builderTake(b);
  if (!bytes) return kFormNoMemory;
  out->bytes = bytes;
  out->length = length;
  return kFormEncoded;
}

// A name in a part's header: the quote and line breaks escaped as
// browsers escape them, so a name cannot end the header.
void putQuotedName(TextBuilder* b, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    switch (bytes[i]) {
      case '"': builderPutText(b, "%22"); break;
      case '\r': builderPutText(b, "%0D"); break;
      case '\n': builderPutText(b, "%0A"); break;
      default: builderPutByte(b, bytes[i]);
    }
  }
}

void putRaw(TextBuilder* b, const char* bytes, size_t n) { builderPut(b, bytes, n); }

const char* baseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int lastErrorOr(int fallback) {
  int error = hostLastError();
  return error ? error : fallback;
}

// 0, or the errno of why the file cannot be sent.
int putFile(TextBuilder* b, const char* path) {
  if (!*path) return 0;  // no file chosen: an empty part
  int handle = hostOpenRegular(path);
  if (handle < 0) return lastErrorOr(EIO);
  char chunk[kFileChunk];
  long n = 0;
  while (!b->failed && (n = hostRead(handle, chunk, sizeof chunk)) > 0)
    builderPut(b, chunk, size_t(n));
  int error = n < 0 ? lastErrorOr(EIO) : 0;
  hostClose(handle);
  return error;
}

bool putPart(TextBuilder* b, const FormPair& p, const char* charset, const char* boundary,
             int* failure, FormBody* out) {
  builderPutText(b, "--");
  builderPutText(b, boundary);
  builderPutText(b, "\r\nContent-Disposition: form-data; name=\"");
  if (!putConverted(b, charset, p.name, failure, putQuotedName)) return false;
  builderPutText(b, p.suffix);
  builderPutText(b, "\"");
  if (p.isFile) {
    builderPutText(b, "; filename=\"");
    if (!putConverted(b, charset, baseName(p.value), failure, putQuotedName)) return false;
    builderPutText(b, "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    if (int error = putFile(b, p.value)) {
      *failure = kFormFileUnreadable;
      out->unreadableFile = p.value;
      out->fileError = error;
      return false;
    }
  } else {
    builderPutText(b, "\r\n\r\n");
    if (!putConverted(b, charset, p.value, failure, putRaw)) return false;
  }
  builderPutText(b, "\r\n");
  return true;
}

// The sets no form goes out in: UTF-16 and UTF-32 would put a byte-order
// mark and NULs into every name and value, and UTF-7 is no set a server
// reads forms in. The HTML standard sends UTF-8 in their place. Labels
// are compared without case, "-" and "_" (iconv's aliases included).
constexpr const char* kUtf8InsteadPrefixes[] = {"utf16", "utf32", "utf7", "ucs2", "ucs4",
                                                "unicode", "csunicode", "iso10646ucs", "csucs4"};

bool sendsUtf8Instead(const char* label) {
  char plain[kCharsetLabelMax + 1];
  size_t n = 0;
  for (const char* p = label; *p && n < kCharsetLabelMax; ++p)
    if (*p != '-' && *p != '_') plain[n++] = asciiLower(*p);
  plain[n] = '\0';
  for (const char* prefix : kUtf8InsteadPrefixes)
    if (strncmp(plain, prefix, strlen(prefix)) == 0) return true;
  return false;
}

// The set a known label sends in, into chosen; false for a label the host
// cannot convert to.
bool takeCharset(const char* label, char* chosen, size_t size) {
  if (sendsUtf8Instead(label)) {
    boundedCopy(chosen, size, "UTF-8");
    return true;
  }
  if (!hostWebCharset(label)) return false;
  boundedCopy(chosen, size, label);
  return true;
}

}  // namespace

int formFileProblem(const char* path) {
  if (!path || !*path) return 0;
  int handle = hostOpenRegular(path);
  if (handle < 0) return lastErrorOr(EIO);
  hostClose(handle);
  return 0;
}

const char* formCharset(const FormInfo* form) {
  static char chosen[kCharsetLabelMax + 1];
  const char* list = form ? form->acceptCharset : nullptr;
  for (const char* p = list ? list : ""; *p;) {
    p += strspn(p, " ,\t");
    size_t n = strcspn(p, " ,\t");
    if (n == 0) break;
    if (n <= kCharsetLabelMax) {
      char label[kCharsetLabelMax + 1];
      memcpy(label, p, n);
      label[n] = '\0';
      if (takeCharset(label, chosen, sizeof chosen)) return chosen;
    }
    p += n;
  }
  const char* page = form ? form->charset : nullptr;
  if (page && *page && takeCharset(page, chosen, sizeof chosen)) return chosen;
  return "UTF-8";
}

int encodeUrlencoded(const FormPair* pairs, int count, const char* charset, FormBody* out) {
  out->unreadableFile = nullptr;
  out->fileError = 0;
  TextBuilder b;
  int failure = kFormEncoded;
  for (int i = 0; i < count && failure == kFormEncoded; ++i) {
    if (i > 0) builderPutByte(&b, '&');
    if (!putConverted(&b, charset, pairs[i].name, &failure, putUrlencoded)) break;
    putUrlencoded(&b, pairs[i].suffix, strlen(pairs[i].suffix));
    builderPutByte(&b, '=');
    const char* value = pairs[i].isFile ? baseName(pairs[i].value) : pairs[i].value;
    putConverted(&b, charset, value, &failure, putUrlencoded);
  }
  boundedCopy(out->type, sizeof out->type, "application/x-www-form-urlencoded");
  return finish(&b, failure, out);
}

int encodeMultipart(const FormPair* pairs, int count, const char* charset, const char* boundary,
                    FormBody* out) {
  out->unreadableFile = nullptr;
  out->fileError = 0;
  TextBuilder b;
  int failure = kFormEncoded;
  for (int i = 0; i < count && failure == kFormEncoded; ++i)
    putPart(&b, pairs[i], charset, boundary, &failure, out);
  builderPutText(&b, "--");
  builderPutText(&b, boundary);
  builderPutText(&b, "--\r\n");
  snprintf(out->type, sizeof out->type, "multipart/form-data; boundary=%s", boundary);
  return finish(&b, failure, out);
}

void releaseFormBody(FormBody* body) {
  if (!body) return;
  hostFree(body->bytes);
  body->bytes = nullptr;
  body->length = 0;
}
