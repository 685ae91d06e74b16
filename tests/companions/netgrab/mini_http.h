// A small HTTP/1.0 server on 127.0.0.1 for the fetch tests: each request
// is answered by a canned response chosen by its request target, and
// every request text is kept for the test to inspect. One connection at a
// time, closed after each answer.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

class MiniHttp {
 public:
  // respond(target) gives the raw response bytes (status line onward).
  explicit MiniHttp(std::function<std::string(const std::string&)> respond);
  ~MiniHttp();
  int port() const { return port_; }
  std::string base() const;  // "http://127.0.0.1:PORT"
  std::vector<std::string> requests();

 private:
  void serve();
  std::function<std::string(const std::string&)> respond_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// Files for the tests: a fresh mkdtemp directory removed with the object.
class TempDir {
 public:
  std::string path(const std::string& name) const { return dir_.at(name); }

 private:
  ScratchDir dir_{"netgrab_test"};
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
