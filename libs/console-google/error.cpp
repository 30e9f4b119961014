/*
 * Produces the user-facing text of every GoogleConsoleError kind by visiting the stored variant
 * with one lambda per alternative. Each text begins with a fixed phrase followed by the kind's
 * details. network() converts an HTTP failure into the Network kind.
 */
#include "console-google/error.h"

namespace console_google {
namespace {

// An overload set: it inherits each lambda's call operator, so std::visit picks the one taking the
// active alternative. An alternative without a lambda fails to compile.
template <class... Fs>
struct GoogleErrorText : Fs... {
  using Fs::operator()...;
};
// Deduction guide so the braced list of lambdas deduces Fs without naming their types.
template <class... Fs>
GoogleErrorText(Fs...) -> GoogleErrorText<Fs...>;

}  // namespace

// Keeps the HTTP error's message and whether it was a connection failure.
GoogleConsoleError GoogleConsoleError::network(const netkit::HttpError& error) {
  return Network{error.message(), error.is_connection_failure()};
}

std::string GoogleConsoleError::message() const {
  using E = GoogleConsoleError;
  return std::visit(
      GoogleErrorText{
          [](const E::InvalidCredentials& e) {
            return "invalid service account credentials: " + e.message;
          },
          [](const E::SignInFailed& e) { return "Google sign-in failed: " + e.message; },
          [](const E::Unauthorized&) -> std::string {
            return "Google Play rejected the access token (401)";
          },
          [](const E::Forbidden& e) {
            return "Google Play denied access (403): " + e.detail + ". " + e.hint;
          },
          [](const E::NotFound& e) { return "Google Play resource not found: " + e.message; },
          [](const E::RateLimited& e) {
            // Without a Retry-After value there is no number to show.
            if (!e.retry_after_seconds)
              return std::string("Google Play rate limit hit; retry later");
            // For example, a retry_after_seconds of 30 gives "Google Play rate limit hit; retry
            // after 30s".
            return "Google Play rate limit hit; retry after " +
                   std::to_string(*e.retry_after_seconds) + "s";
          },
          [](const E::ApiStatus& e) {
            return "Google Play API error " + std::to_string(e.status) + ": " + e.message;
          },
          [](const E::RefusingCredentials& e) {
            return "refusing to send credentials to host '" + e.host + "'";
          },
          [](const E::InvalidInput& e) { return "invalid input: " + e.message; },
          [](const E::EditFailed& e) {
            // The cause's own message is nested, for example "edit failed (rolled back): invalid
            // input: …". A null cause leaves the text ending in ": ".
            return std::string("edit failed (") +
                   (e.rolled_back ? "rolled back" : "rollback failed") +
                   "): " + (e.cause ? e.cause->message() : std::string());
          },
          [](const E::Network& e) { return "network error: " + e.message; },
          [](const E::UnexpectedResponse& e) {
            return "unexpected Google Play response: " + e.message;
          },
          [](const E::Signing& e) { return "failed to sign assertion: " + e.message; },
      },
      kind_);
}

}  // namespace console_google
