/*
 * Turns either developer console's error into an ApiError through one shared template. Not-found
 * and rate-limited kinds keep their own codes, and every other kind becomes ConsoleError. The
 * ReplaceKey hint is added only when the kind is one of the credential refusals listed for that
 * console. No Network kind is checked here.
 */
#include "console-apple/error.h"
#include "console-google/error.h"
#include "engine/base/api_error.h"

namespace engine {
namespace {

// The shape both consoles' failures take: the kinds differ, the rule not.
template <typename ConsoleError, typename... KeyRefused>
ApiError from_console(const ConsoleError& error) {
  if (error.template is<typename ConsoleError::NotFound>()) {
    return ApiError(ErrorCode::NotFound, error.message());
  }
  if (error.template is<typename ConsoleError::RateLimited>()) {
    return ApiError(ErrorCode::RateLimited, error.message());
  }
  // This fold over the pack is true when the error is any listed KeyRefused kind, and false for an
  // empty pack.
  const bool key_refused = (error.template is<KeyRefused>() || ...);
  return ApiError(ErrorCode::ConsoleError, error.message(),
                  key_refused ? std::optional(ErrorAction::ReplaceKey) : std::nullopt);
}

}  // namespace

ApiError ApiError::from_apple_console(const console_apple::AppleConsoleError& error) {
  using E = console_apple::AppleConsoleError;
  return from_console<E, E::InvalidCredentials, E::Unauthorized, E::Forbidden>(error);
}

ApiError ApiError::from_google_console(const console_google::GoogleConsoleError& error) {
  using E = console_google::GoogleConsoleError;
  return from_console<E, E::InvalidCredentials, E::SignInFailed, E::Unauthorized, E::Forbidden>(
      error);
}

}  // namespace engine
