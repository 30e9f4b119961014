#pragma once

// A port on 127.0.0.1 where connections are refused: the port is held (so
// nothing else takes it) but never listened on.
#include <string>

namespace fakes {

class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  // "http://127.0.0.1:<port>"
  std::string base_url() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace fakes
