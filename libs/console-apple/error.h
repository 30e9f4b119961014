#pragma once

// The one error of the App Store Connect client. Its message is the text
// users read (the engine carries it into the command error).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "netkit/http_error.h"

namespace console_apple {

// What a 403 answer always adds.
inline constexpr std::string_view kForbiddenHint =
    "The API key lacks permission. Use a key with the App Manager (or Admin) role.";

class AppleConsoleError {
 public:
  struct InvalidCredentials {
    std::string message;
  };
  struct Unauthorized {};
  struct Forbidden {
    std::string detail;
    std::string hint;
  };
  struct NotFound {
    std::string message;
  };
  struct RateLimited {
    std::optional<std::uint64_t> retry_after_seconds;
  };
  struct ApiStatus {
    std::uint16_t status = 0;
    std::string message;
  };
  struct RefusingCredentials {
    std::string host;
  };
  struct PaginationExceeded {
    std::uint32_t pages = 0;
  };
  struct InvalidInput {
    std::string message;
  };
  // `unreachable`: the console was never reached or stopped answering (no
  // name resolution, refused, timed out), as opposed to a request that
  // could not be made at all.
  struct Network {
    std::string message;
    bool unreachable = false;
  };
  struct UnexpectedResponse {
    std::string message;
  };
  struct Signing {
    std::string message;
  };
  using Kind = std::variant<InvalidCredentials, Unauthorized, Forbidden, NotFound, RateLimited,
                            ApiStatus, RefusingCredentials, PaginationExceeded, InvalidInput,
                            Network, UnexpectedResponse, Signing>;

  // Network, from the HTTP client's failure.
  static AppleConsoleError network(const netkit::HttpError& error);

  template <typename K>
  requires std::is_constructible_v<Kind, K> AppleConsoleError(K kind)
      : kind_(std::move(kind)) {}  // NOLINT: every kind is an error

  const Kind& kind() const { return kind_; }
  template <typename K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }
  template <typename K>
  const K& as() const {
    return std::get<K>(kind_);
  }

  // "App Store Connect API error 409: ...", "invalid input: ...", ...
  std::string message() const;

 private:
  Kind kind_;
};

}  // namespace console_apple
