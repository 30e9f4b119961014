#pragma once

// The one error of the developer-console clients (App Store Connect, the
// Google Play Console). Both fail in the same ways; what differs is only
// the words that name the console, which each client gives once as its
// ConsoleWords. Its message is the text users read (the engine carries it
// into the command error).
//
//   inline constexpr auth::ConsoleWords kMyWords{...};
//   using MyConsoleError = auth::NamedConsoleError<kMyWords>;
//   MyConsoleError error = MyConsoleError::NotFound{"app 12"};
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "netkit/http_error.h"

namespace auth {

// How a console's errors name it.
struct ConsoleWords {
  std::string_view console;              // "App Store Connect"
  std::string_view invalid_credentials;  // "invalid App Store Connect credentials"
  std::string_view sign_in;              // "Google sign-in"
  std::string_view unauthorized;         // the whole sentence for a refused token
  std::string_view signed_thing;         // "token": "failed to sign token: ..."
};

class ConsoleError {
 public:
  struct InvalidCredentials {
    std::string message;
  };
  // The exchange of a signed assertion for a token failed.
  struct SignInFailed {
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
  // A failure inside an edit, and whether deleting the edit then worked.
  struct EditFailed {
    std::shared_ptr<const ConsoleError> cause;
    bool rolled_back = false;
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
  using Kind = std::variant<InvalidCredentials, SignInFailed, Unauthorized, Forbidden, NotFound,
                            RateLimited, ApiStatus, RefusingCredentials, PaginationExceeded,
                            InvalidInput, EditFailed, Network, UnexpectedResponse, Signing>;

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

 protected:
  ConsoleError(const ConsoleWords& words, Kind kind) : words_(&words), kind_(std::move(kind)) {}

 private:
  const ConsoleWords* words_;
  Kind kind_;
};

// The error of the console `Words` names: a type of its own, so one
// client's failure never passes for the other's.
template <const ConsoleWords& Words>
class NamedConsoleError : public ConsoleError {
 public:
  template <typename K>
  requires std::is_constructible_v<Kind, K> NamedConsoleError(K kind)
      : ConsoleError(Words, Kind(std::move(kind))) {}  // NOLINT: every kind is an error

  // Network, from the HTTP client's failure.
  static NamedConsoleError network(const netkit::HttpError& error) {
    return Network{error.message(), error.is_connection_failure()};
  }
};

}  // namespace auth
