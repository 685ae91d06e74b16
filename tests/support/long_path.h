// Relative paths of a given length made of directory names a host file
// system takes (NAME_MAX is 255), for the cases of host-long paths.
#pragma once

#include <cstddef>
#include <string>

// n characters of fill, a '/' after every 200 of them, never at either end.
inline std::string longRelativePath(size_t n, char fill = 'L') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i % 201 == 200 && i + 1 < n ? '/' : fill;
  return s;
}
