// The growing text: doubling keeps appending linear.
#include "platform/text_builder.h"

#include <cstdint>
#include <cstring>

#include "platform/memory.h"

namespace {

constexpr size_t kFirstRoom = 64;  // most texts built are a line or two

void fail(TextBuilder* b) {
  hostFree(b->data);
  *b = TextBuilder{};
  b->failed = true;
}

// Makes the block hold want bytes and the terminator.
bool growTo(TextBuilder* b, size_t want) {
  if (b->failed) return false;
  if (want == SIZE_MAX) {  // no block holds it and its terminator
    fail(b);
    return false;
  }
  if (want + 1 <= b->capacity) return true;
  char* grown = static_cast<char*>(hostRealloc(b->data, want + 1));
  if (grown == nullptr) {
    fail(b);
    return false;
  }
  b->data = grown;
  b->capacity = want + 1;
  b->data[b->length] = '\0';
  return true;
}

}  // namespace

void builderReserve(TextBuilder* b, size_t room) { growTo(b, room); }

void builderPut(TextBuilder* b, const char* bytes, size_t n) {
  if (b->failed) return;
  if (n >= SIZE_MAX - b->length) return fail(b);  // the length would wrap
  size_t need = b->length + n;
  if (need + 1 > b->capacity) {
    size_t doubled = (b->capacity ? b->capacity * 2 : kFirstRoom) + n;
    if (!growTo(b, doubled > need ? doubled : need)) return;
  }
  if (n > 0) memcpy(b->data + b->length, bytes, n);
  b->length = need;
  b->data[b->length] = '\0';
}

void builderPutText(TextBuilder* b, const char* text) { builderPut(b, text, strlen(text)); }

void builderPutByte(TextBuilder* b, char c) { builderPut(b, &c, 1); }

char* builderTake(TextBuilder* b) {
  if (!b->failed && b->data == nullptr) builderPut(b, "", 0);
  char* text = b->failed ? nullptr : b->data;
  *b = TextBuilder{};
  return text;
}

void builderFree(TextBuilder* b) {
  hostFree(b->data);
  *b = TextBuilder{};
}
