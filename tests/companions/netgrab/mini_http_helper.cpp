/*
 * Runs a loopback HTTP server on its own thread and reads and writes whole files for the tests.
 * The constructor has the socket listening before the thread starts, so a client may connect at
 * once. The thread stores a request under the mutex before it answers, so a client holding its
 * answer will find the request recorded.
 */
#include "companions/netgrab/mini_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

MiniHttp::MiniHttp(std::function<std::string(const std::string&)> respond)
    : respond_(std::move(respond)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname tells
  // which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  listen(listener_, 8);
  thread_ = std::thread([this] { serve(); });
}

MiniHttp::~MiniHttp() {
  // The flag comes first so that the loop ends once shutdown wakes it. Closing waits for the join
  // because the thread still uses the descriptor.
  stop_ = true;
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
}

std::string MiniHttp::base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> MiniHttp::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void MiniHttp::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    std::string target;
    std::istringstream line(request);
    std::string method;
    // "GET /gone HTTP/1.1" yields the target "/gone".
    line >> method >> target;
    std::string response = respond_(target);
    size_t off = 0;
    while (off < response.size()) {
      // The client may hang up early (a size limit); no SIGPIPE for that.
      ssize_t n = send(fd, response.data() + off, response.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += size_t(n);
    }
    close(fd);
  }
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes can be read back
  // immediately.
  std::ofstream(path, std::ios::binary) << bytes;
}
