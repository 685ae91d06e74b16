// The inflate loop: a fixed buffer handed on as it fills, a new member
// started where one ends and another begins.
#include "companions/moji/unpack.h"

#include <zlib.h>

#include <climits>

namespace {

constexpr size_t kPiece = 64 * 1024;
constexpr int kGzipOnly = 16 + MAX_WBITS;  // zlib's gzip wrapper, the largest window

}  // namespace

bool startsGzip(const char* data, size_t length) {
  return length >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
         static_cast<unsigned char>(data[1]) == 0x8B;
}

Unpacked unpackGzip(const char* data, size_t length, size_t limit, const UnpackSink& sink) {
  if (!startsGzip(data, length) || length > UINT_MAX) return Unpacked::NotGzip;
  z_stream z{};
  if (inflateInit2(&z, kGzipOnly) != Z_OK) return Unpacked::NotGzip;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = static_cast<uInt>(length);
  unsigned char piece[kPiece];
  size_t given = 0;
  Unpacked result = Unpacked::Whole;
  for (;;) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t got = sizeof piece - z.avail_out;
    bool over = given + got > limit;
    if (over) got = limit - given;
    if (got && sink(reinterpret_cast<const char*>(piece), got) != 0) {
      result = Unpacked::SinkFailed;
      break;
    }
    given += got;
    if (over) {
      result = Unpacked::InPart;
      break;
    }
    if (rc == Z_STREAM_END) {
      // Another member may follow; anything else after the stream is left.
      if (!startsGzip(reinterpret_cast<const char*>(z.next_in), z.avail_in)) break;
      if (inflateReset(&z) != Z_OK) {
        result = Unpacked::InPart;
        break;
      }
      continue;
    }
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR with nothing left to read: the stream was cut short.
    result = given ? Unpacked::InPart : Unpacked::NotGzip;
    break;
  }
  inflateEnd(&z);
  return result;
}
