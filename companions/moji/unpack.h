// moji /Z: a gzip-compressed page unpacked, so the browser can read a
// ".gz" document (a changelog, a compressed page) as what it holds. zlib
// inflates the stream member after member, as gzip appends them; bytes
// after the last whole member that start no other are left out.
#pragma once
#include <cstddef>
#include <functional>

enum class Unpacked {
  Whole,        // every member whole
  InPart,       // damaged or cut short after some output, or past the limit: what came is given
  NotGzip,      // no gzip stream, or one broken before any output: nothing given
  SinkFailed,   // the sink refused a piece
};

// The pieces go to sink (0: taken); at most limit bytes in all.
using UnpackSink = std::function<int(const char*, size_t)>;
Unpacked unpackGzip(const char* data, size_t length, size_t limit, const UnpackSink& sink);

// A gzip stream starts with these two bytes.
bool startsGzip(const char* data, size_t length);
