#pragma once

// The settings of an HTTP client, fixed when it is built.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "netkit/headers.h"
#include "netkit/proxy_mode.h"

namespace netkit {

// A reply cap for clients of servers we do not run (stores, advertising
// platforms, local model servers): far above any reply they read, and a
// bound on what a broken or hostile endpoint can make us hold in memory.
inline constexpr std::size_t kMaxReplyBytes = 32 * 1024 * 1024;

struct HttpConfig {
  std::string user_agent;   // the User-Agent of every request; none when empty
  Headers default_headers;  // sent with every request
  ProxyMode proxy;
  // Limit for a whole request, and for connecting unless `connect_timeout`
  // sets its own.
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(20);
  std::optional<std::chrono::nanoseconds> connect_timeout{};
  // A larger answer body ends the transfer with a Transport error; 0 reads
  // bodies of any size.
  std::size_t max_body_bytes = 0;

  HttpConfig with_proxy(ProxyMode mode) &&;
};

}  // namespace netkit
