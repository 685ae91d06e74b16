// Runs the scanner over a byte string with in-memory outputs.
#pragma once
#include <string>

struct ScanResult {
  std::string page;
  std::string links;
  std::string fragments;
  unsigned long long marks;
};

// base null: the built-in base.
ScanResult scanText(const std::string& html, const char* base = nullptr);
