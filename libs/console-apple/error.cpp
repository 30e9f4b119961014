/*
 * Turns each kind of App Store Connect error into the text users read. network() wraps a transport
 * error, and message() visits the error's variant with an overload set built from lambdas, one
 * wording per alternative.
 */
#include "console-apple/error.h"

namespace console_apple {
namespace {

// Overload set: it inherits the call operator of every lambda it is given, so std::visit calls the
// one whose parameter matches the alternative held.
template <class... Fs>
struct ErrorText : Fs... {
  using Fs::operator()...;
};
// Deduction guide: ErrorText{lambda, ...} deduces its bases from the lambdas, whose types cannot
// be named.
template <class... Fs>
ErrorText(Fs...) -> ErrorText<Fs...>;

}  // namespace

AppleConsoleError AppleConsoleError::network(const netkit::HttpError& error) {
  // The transport's text and its connection-failure flag both carry over into the Network
  // alternative.
  return Network{error.message(), error.is_connection_failure()};
}

std::string AppleConsoleError::message() const {
  using E = AppleConsoleError;
  return std::visit(
      ErrorText{
          [](const E::InvalidCredentials& e) {
            return "invalid App Store Connect credentials: " + e.message;
          },
          [](const E::Unauthorized&) -> std::string {
            // The explicit return type is needed: a bare literal would make this lambda return
            // const char*, and every visitor must return the same type.
            return "App Store Connect rejected the API key (401). Check issuer ID, key ID and "
                   "that the key is not revoked.";
          },
          [](const E::Forbidden& e) {
            return "App Store Connect denied access (403): " + e.detail + ". " + e.hint;
          },
          [](const E::NotFound& e) { return "App Store Connect resource not found: " + e.message; },
          [](const E::RateLimited& e) {
            // Without a Retry-After value there is no number to show.
            if (!e.retry_after_seconds)
              return std::string("App Store Connect rate limit hit; retry later");
            // Example: retry_after_seconds 30 gives "App Store Connect rate limit hit; retry after
            // 30s".
            return "App Store Connect rate limit hit; retry after " +
                   std::to_string(*e.retry_after_seconds) + "s";
          },
          [](const E::ApiStatus& e) {
            return "App Store Connect API error " + std::to_string(e.status) + ": " + e.message;
          },
          [](const E::RefusingCredentials& e) {
            return "refusing to send credentials to host '" + e.host + "'";
          },
          [](const E::PaginationExceeded& e) {
            return "pagination exceeded " + std::to_string(e.pages) + " pages";
          },
          [](const E::InvalidInput& e) { return "invalid input: " + e.message; },
          [](const E::Network& e) { return "network error: " + e.message; },
          [](const E::UnexpectedResponse& e) {
            return "unexpected App Store Connect response: " + e.message;
          },
          [](const E::Signing& e) { return "failed to sign token: " + e.message; },
      },
      kind_);
}

}  // namespace console_apple
