#pragma once

#include <chrono>
#include <cstdint>

namespace popularity::http {

// How one advertising client repeats a request the platform refused for
// load (429, 502, 503, 504).
struct RetrySettings {
  // Wait before the first repeat when the server names no delay; doubled
  // after every wait up to `max_backoff`.
  std::chrono::nanoseconds initial_backoff = std::chrono::seconds(2);
  std::chrono::nanoseconds max_backoff = std::chrono::seconds(16);
  // Ceiling of every wait, the server's own delays included.
  std::chrono::nanoseconds max_wait = std::chrono::seconds(60);
  // Repeats after the first request.
  std::uint32_t max_retries = 5;
  // A reply announcing fewer remaining requests than this slows the client.
  std::uint32_t quota_threshold = 5;
};

}  // namespace popularity::http
