// A private scratch directory per test (mkdtemp), removed with its files.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Ties a directory to the object's lifetime: it is made under TMPDIR, or /tmp when that is unset
// or empty, and deleted with everything in it on destruction. Names resolve through at(), and
// bytes pass in binary mode, so line ends arrive as given.
struct ScratchDir {
  // Stays empty when mkdtemp fails, which keeps the destructor from running rm.
  std::string path;
  ScratchDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tbplat-XXXXXX";
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ScratchDir() {
    if (!path.empty()) system(("rm -rf '" + path + "'").c_str());
  }
  std::string at(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An executable shell script.
  void script(const std::string& name, const std::string& body) const {
    write(name, "#!/bin/sh\n" + body + "\n");
    chmod(at(name).c_str(), 0755);
  }
};
