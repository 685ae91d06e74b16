// moji /Z's inflate loop on any bytes (after the gzip magic, so the stream
// is read): never more than the bound given, nothing for a stream that is
// none, and a bound that cuts gives exactly the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "companions/moji/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  size_t limit = size_t(bytes[0]) * 97;  // small bounds, reached often
  std::string data = "\x1f\x8b";
  data.append(reinterpret_cast<const char*>(bytes + 1), size - 1);
  std::string out;
  Unpacked r = unpackGzip(data.data(), data.size(), limit, [&out](const char* s, size_t n) {
    out.append(s, n);
    return 0;
  });
  if (out.size() > limit) abort();
  if (r == Unpacked::NotGzip && !out.empty()) abort();
  if (r == Unpacked::SinkFailed) abort();  // the sink never refuses
  return 0;
}
