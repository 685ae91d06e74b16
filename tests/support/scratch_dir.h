// A private scratch directory per test: made with mkdtemp under $TMPDIR
// (or /tmp), so parallel tests never share one, and removed with
// everything in it when the object goes. Header-only: any test binary can
// use it without linking test_support.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

struct ScratchDir {
  std::string path;  // empty when mkdtemp failed

  explicit ScratchDir(const char* prefix = "tabiro") {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string at(const std::string& name) const { return path + "/" + name; }
  // Writes the file and gives its full name.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
    return at(name);
  }
  // The file's bytes, "" when it is missing.
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(at(name).c_str(), &st) == 0;
  }
  void makeDir(const std::string& name) const { mkdir(at(name).c_str(), 0700); }
  // An executable shell script.
  void script(const std::string& name, const std::string& body) const {
    write(name, "#!/bin/sh\n" + body + "\n");
    chmod(at(name).c_str(), 0755);
  }
};
