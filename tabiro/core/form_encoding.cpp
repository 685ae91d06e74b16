// Form bodies: each text converted once to the form's set, then written
// into one growing block.
#include "tabiro/core/form_encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bounded.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/web_charset.h"

namespace {

// The web's encoding labels are under 20 characters: a longer word of
// accept-charset names none of them.
constexpr size_t kCharsetLabelMax = 40;
constexpr size_t kFileChunk = 8192;

// Growing byte buffer behind every body built here. The first failed allocation sets failed, and
// later puts then do nothing, so callers append freely and check once at the end. data is owned by
// the Block's user until finish passes it on or frees it.
struct Block {
  char* data = nullptr;
  size_t length = 0, capacity = 0;
  bool failed = false;
};

void put(Block* b, const char* bytes, size_t n) {
  if (b->failed) return;
  // The extra byte is for the closing NUL, which length doesn't count. An empty put on a new Block
  // therefore still allocates 256 bytes. With 250 bytes held in 256, adding 10 needs 261, so the
  // capacity becomes 512 + 10 = 522; adding n makes one step enough for a put of any size.
  if (b->length + n + 1 > b->capacity) {
    size_t want = (b->capacity ? b->capacity * 2 : 256) + n;
    char* grown = static_cast<char*>(hostRealloc(b->data, want));
    if (!grown) {
      // data still holds the old block here, so it can be freed later.
      b->failed = true;
      return;
    }
    b->data = grown;
    b->capacity = want;
  }
  memcpy(b->data + b->length, bytes, n);
  b->length += n;
  b->data[b->length] = '\0';
}

void put(Block* b, const char* text) { put(b, text, strlen(text)); }

// Lone CR and lone LF become CR LF, as browsers send a textarea's lines.
char* normalisedBreaks(const char* text) {
  Block b;
  // Forces an allocation, so that empty text yields "" and not the null that convert takes for
  // lack of memory.
  put(&b, "", 0);
  for (const char* p = text; *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      put(&b, "\r\n", 2);
      // Skips the LF of a pair already written as CR LF: "a\r\nb\n" becomes "a\r\nb\r\n", with no
      // doubled break.
      if (*p == '\r' && p[1] == '\n') ++p;
    } else {
      put(&b, p, 1);
    }
  }
  if (b.failed) {
    hostFree(b.data);
    return nullptr;
  }
  return b.data;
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
  // The encoder's code doesn't tell the two causes apart here, so the set is looked up again: if
  // the host knows it, the failure is put down to memory.
  if (rc != 0) *failure = hostWebCharset(charset) ? kFormNoMemory : kFormNoCharset;
  return rc == 0;
}

bool keptInQuery(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '*' || c == '-' || c == '.' || c == '_';
}

// Works on the bytes after conversion, not on characters: "é b" in UTF-8 becomes "%C3%A9+b".
void putUrlencoded(Block* b, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, as a negative char would print as FFFFFFC3 and be cut to "%FF" in the four-byte
    // escape.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    char escape[4];
    if (keptInQuery(c)) {
      put(b, bytes + i, 1);
    } else if (c == ' ') {
      put(b, "+", 1);
    } else {
      snprintf(escape, sizeof escape, "%%%02X", c);
      put(b, escape, 3);
    }
  }
}

// One text converted and written by how.
bool putConverted(Block* b, const char* charset, const char* text, int* failure,
                  void (*how)(Block*, const char*, size_t)) {
  char* bytes = nullptr;
  size_t length = 0;
  if (!convert(charset, text, &bytes, &length, failure)) return false;
  how(b, bytes, length);
  hostFree(bytes);
  return true;
}

// An earlier failure outranks the Block's own. On success the bytes pass to out, to be freed by
// releaseFormBody; on failure they are freed here, so callers may leave a half-written body
// behind.
int finish(Block* b, int failure, FormBody* out) {
  if (b->failed && failure == kFormEncoded) failure = kFormNoMemory;
  if (failure != kFormEncoded) {
    hostFree(b->data);
    return failure;
  }
  out->bytes = b->data;
  out->length = b->length;
  return kFormEncoded;
}

// A name in a part's header: the quote and line breaks escaped as
// browsers escape them, so a name cannot end the header.
void putQuotedName(Block* b, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    switch (bytes[i]) {
      case '"': put(b, "%22"); break;
      case '\r': put(b, "%0D"); break;
      case '\n': put(b, "%0A"); break;
      default: put(b, bytes + i, 1);
    }
  }
}

void putRaw(Block* b, const char* bytes, size_t n) { put(b, bytes, n); }

// Only the last component is sent, so the user's directories stay private: "/home/u/a.txt" gives
// "a.txt".
const char* baseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Never 0 when fallback isn't, since 0 means success to the callers.
int lastErrorOr(int fallback) {
  int error = hostLastError();
  return error ? error : fallback;
}

// 0, or the errno of why the file cannot be sent.
int putFile(Block* b, const char* path) {
  if (!*path) return 0;  // no file chosen: an empty part
  int handle = hostOpenRegular(path);
  if (handle < 0) return lastErrorOr(EIO);
  char chunk[kFileChunk];
  long n = 0;
  while (!b->failed && (n = hostRead(handle, chunk, sizeof chunk)) > 0) put(b, chunk, size_t(n));
  // Read before hostClose, which could change the last error. A loop ended by a failed Block gives
  // 0 here; finish reports that one.
  int error = n < 0 ? lastErrorOr(EIO) : 0;
  hostClose(handle);
  return error;
}

bool putPart(Block* b, const FormPair& p, const char* charset, const char* boundary,
             int* failure, FormBody* out) {
  put(b, "--");
  put(b, boundary);
  put(b, "\r\nContent-Disposition: form-data; name=\"");
  if (!putConverted(b, charset, p.name, failure, putQuotedName)) return false;
  put(b, p.suffix);
  put(b, "\"");
  if (p.isFile) {
    put(b, "; filename=\"");
    if (!putConverted(b, charset, baseName(p.value), failure, putQuotedName)) return false;
    put(b, "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
    if (int error = putFile(b, p.value)) {
      *failure = kFormFileUnreadable;
      // Borrowed from the pair, so it is valid only as long as the caller's pairs are.
      out->unreadableFile = p.value;
      out->fileError = error;
      return false;
    }
  } else {
    put(b, "\r\n\r\n");
    if (!putConverted(b, charset, p.value, failure, putRaw)) return false;
  }
  put(b, "\r\n");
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

// Picks the first accept-charset label the host knows, then the page's set, then UTF-8. A result
// in the static buffer lasts until the next call.
const char* formCharset(const FormInfo* form) {
  static char chosen[kCharsetLabelMax + 1];
  const char* list = form ? form->acceptCharset : nullptr;
  for (const char* p = list ? list : ""; *p;) {
    p += strspn(p, " ,\t");
    size_t n = strcspn(p, " ,\t");
    // Only separators were left, as in "utf-8, ".
    if (n == 0) break;
    if (n <= kCharsetLabelMax) {
      memcpy(chosen, p, n);
      chosen[n] = '\0';
      if (hostWebCharset(chosen)) return chosen;
    }
    p += n;
  }
  const char* page = form ? form->charset : nullptr;
  if (page && *page && hostWebCharset(page)) {
    boundedCopy(chosen, sizeof chosen, page);
    return chosen;
  }
  return "UTF-8";
}

int encodeUrlencoded(const FormPair* pairs, int count, const char* charset, FormBody* out) {
  out->unreadableFile = nullptr;
  out->fileError = 0;
  Block b;
  put(&b, "", 0);
  int failure = kFormEncoded;
  for (int i = 0; i < count && failure == kFormEncoded; ++i) {
    if (i > 0) put(&b, "&");
    if (!putConverted(&b, charset, pairs[i].name, &failure, putUrlencoded)) break;
    putUrlencoded(&b, pairs[i].suffix, strlen(pairs[i].suffix));
    put(&b, "=");
    // This encoding carries no file contents, only the name.
    const char* value = pairs[i].isFile ? baseName(pairs[i].value) : pairs[i].value;
    // The result needs no check: failure ends the loop.
    putConverted(&b, charset, value, &failure, putUrlencoded);
  }
  boundedCopy(out->type, sizeof out->type, "application/x-www-form-urlencoded");
  return finish(&b, failure, out);
}

int encodeMultipart(const FormPair* pairs, int count, const char* charset, const char* boundary,
                    FormBody* out) {
  out->unreadableFile = nullptr;
  out->fileError = 0;
  Block b;
  put(&b, "", 0);
  int failure = kFormEncoded;
  for (int i = 0; i < count && failure == kFormEncoded; ++i)
    putPart(&b, pairs[i], charset, boundary, &failure, out);
  // With no pairs the body is this closing delimiter alone.
  put(&b, "--");
  put(&b, boundary);
  put(&b, "--\r\n");
  snprintf(out->type, sizeof out->type, "multipart/form-data; boundary=%s", boundary);
  return finish(&b, failure, out);
}

void releaseFormBody(FormBody* body) {
  if (!body) return;
  hostFree(body->bytes);
  body->bytes = nullptr;
  body->length = 0;
}
