#pragma once

// The one failure type of the popularity sources. Its message is what the
// user reads; the kind decides the provider's status and the command's
// error code.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace popularity {

class PopularityError {
 public:
  struct NotConfigured {
    std::string detail;
  };
  struct AuthFailed {
    std::string detail;
  };
  struct Forbidden {
    std::string detail;
  };
  struct RateLimited {
    std::optional<std::chrono::nanoseconds> retry_after;  // none when the platform named no wait
  };
  struct Upstream {
    std::uint16_t status = 0;
    std::string body;
  };
  struct Network {
    std::string detail;
  };
  struct UnexpectedResponse {
    std::string detail;
  };
  struct InvalidInput {
    std::string detail;
  };
  struct Unsupported {
    std::string detail;
  };
  // The caller stopped the request (a stopped job): no failure of the
  // source, whose status it leaves as it was.
  struct Cancelled {};
  using Kind = std::variant<NotConfigured, AuthFailed, Forbidden, RateLimited, Upstream, Network,
                            UnexpectedResponse, InvalidInput, Unsupported, Cancelled>;

  template <typename K>
  requires std::is_constructible_v<Kind, K> PopularityError(K kind)
      : kind_(std::move(kind)) {}  // NOLINT: every kind is an error

  const Kind& kind() const { return kind_; }
  template <typename K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }

  // "rate limited (retry after Some(30s))", "upstream error 503: busy", ...;
  // "stopped" when cancelled.
  std::string message() const;

  // Credentials or access: the source is not connected.
  bool is_access_problem() const;
  // A refusal of the request itself, which says nothing of the connection.
  bool is_request_refusal() const;

 private:
  Kind kind_;
};

// A duration the way the retry wait is shown: 30s, 1.5s, 250ms, 3µs, 12ns.
std::string debug_duration(std::chrono::nanoseconds duration);

}  // namespace popularity
