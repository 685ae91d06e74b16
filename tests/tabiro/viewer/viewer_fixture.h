// A private scratch directory per test (mkdtemp), removed with its files,
// and the plain machine the text-buffer tests run on.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

struct ViewerScratch {
  std::string path;
  ViewerScratch() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tbview-XXXXXX";
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~ViewerScratch() {
    if (!path.empty()) system(("rm -rf '" + path + "'").c_str());
  }
  ViewerScratch(const ViewerScratch&) = delete;
  ViewerScratch& operator=(const ViewerScratch&) = delete;
  std::string at(const std::string& name) const { return path + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
    return at(name);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
