#include "auth/console_error.h"

#include <fmt/format.h>

namespace auth {
namespace {

template <class... Fs>
struct ConsoleErrorText : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
ConsoleErrorText(Fs...) -> ConsoleErrorText<Fs...>;

}  // namespace

std::string ConsoleError::message() const {
  using E = ConsoleError;
  const ConsoleWords& w = *words_;
  return std::visit(ConsoleErrorText{
                        [&](const E::InvalidCredentials& e) {
                          return fmt::format("{}: {}", w.invalid_credentials, e.message);
                        },
                        [&](const E::SignInFailed& e) {
                          return fmt::format("{} failed: {}", w.sign_in, e.message);
                        },
                        [&](const E::Unauthorized&) { return std::string(w.unauthorized); },
                        [&](const E::Forbidden& e) {
                          return fmt::format("{} denied access (403): {}. {}", w.console, e.detail,
                                             e.hint);
                        },
                        [&](const E::NotFound& e) {
                          return fmt::format("{} resource not found: {}", w.console, e.message);
                        },
                        [&](const E::RateLimited& e) {
                          // Without a Retry-After value there is no number to show.
                          if (!e.retry_after_seconds)
                            return fmt::format("{} rate limit hit; retry later", w.console);
                          return fmt::format("{} rate limit hit; retry after {}s", w.console,
                                             *e.retry_after_seconds);
                        },
                        [&](const E::ApiStatus& e) {
                          return fmt::format("{} API error {}: {}", w.console, e.status, e.message);
                        },
                        [](const E::RefusingCredentials& e) {
                          return fmt::format("refusing to send credentials to host '{}'", e.host);
                        },
                        [](const E::PaginationExceeded& e) {
                          return fmt::format("pagination exceeded {} pages", e.pages);
                        },
                        [](const E::InvalidInput& e) { return "invalid input: " + e.message; },
                        [](const E::EditFailed& e) {
                          return fmt::format("edit failed ({}): {}",
                                             e.rolled_back ? "rolled back" : "rollback failed",
                                             e.cause ? e.cause->message() : std::string());
                        },
                        [](const E::Network& e) { return "network error: " + e.message; },
                        [&](const E::UnexpectedResponse& e) {
                          return fmt::format("unexpected {} response: {}", w.console, e.message);
                        },
                        [&](const E::Signing& e) {
                          return fmt::format("failed to sign {}: {}", w.signed_thing, e.message);
                        },
                    },
                    kind_);
}

}  // namespace auth
