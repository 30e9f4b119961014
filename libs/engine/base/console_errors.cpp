#include "engine/base/console_errors.h"

#include <variant>

namespace engine {
namespace {

// The two clients name their kinds alike; what differs is only which kinds
// mean "the key was refused".
template <typename Error, typename... Refused>
ApiError map_console_error(const Error& error) {
  if (error.template is<typename Error::NotFound>()) {
    return ApiError(ErrorCode::NotFound, error.message());
  }
  // Offline is the connection's failure, not the console's answer.
  if (const auto* network = std::get_if<typename Error::Network>(&error.kind());
      network && network->unreachable) {
    return ApiError(ErrorCode::NetworkError, error.message());
  }
  if (error.template is<typename Error::RateLimited>()) {
    return ApiError(ErrorCode::RateLimited, error.message());
  }
  if ((error.template is<Refused>() || ...)) {
    return ApiError(ErrorCode::ConsoleError, error.message(), ErrorAction::ReplaceKey);
  }
  return ApiError(ErrorCode::ConsoleError, error.message());
}

}  // namespace

ApiError map_apple_console_error(const console_apple::AppleConsoleError& error) {
  using E = console_apple::AppleConsoleError;
  return map_console_error<E, E::InvalidCredentials, E::Unauthorized, E::Forbidden>(error);
}

ApiError map_google_console_error(const console_google::GoogleConsoleError& error) {
  using E = console_google::GoogleConsoleError;
  return map_console_error<E, E::InvalidCredentials, E::SignInFailed, E::Unauthorized,
                           E::Forbidden>(error);
}

}  // namespace engine
