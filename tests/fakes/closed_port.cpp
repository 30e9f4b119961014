/*
 * Reserves a loopback TCP port by binding a socket to port 0 and reading back the port the kernel
 * chose. It never listens, so connections to base_url() are refused while the object lives.
 */
#include "tests/fakes/closed_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace fakes {

ClosedPort::ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (socket_ < 0 || ::bind(socket_, generic, length) != 0 ||
      ::getsockname(socket_, generic, &length) != 0) {
    throw std::runtime_error("cannot reserve a local port");
  }
  // sin_port is in network byte order, and ntohs turns it into the number that base_url() prints.
  port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
  ::close(socket_);
}

std::string ClosedPort::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace fakes
