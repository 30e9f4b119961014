#pragma once

// What every AI call of one job shares: the job's stop token (stopping the
// job stops each of its calls) and the request settings the job chose.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace ai {

struct AiCallScope {
  // The job's own token; the scope holds no token of its own.
  explicit AiCallScope(std::stop_token job_token) : token(std::move(job_token)) {}

  std::optional<std::string> model;                 // absent: the provider's default
  std::optional<std::string> effort;                // absent: the provider's default
  std::optional<std::chrono::nanoseconds> timeout;  // absent: the task default
  std::stop_token token;
  // Every AI task waits for the pool at the same level, so first come,
  // first served.
  std::uint8_t priority = 1;
};

}  // namespace ai
