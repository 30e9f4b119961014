#pragma once

// The error of every AI operation: what kind of failure it was, which
// provider it belongs to, and a technical detail that is always redacted.
// What the user reads is not the detail but message() and next_step(),
// fixed sentences around the provider's display name, so no secret can
// leave through them.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "ai/provider_id.h"

namespace ai {

// The provider chain moves on to the next provider for NotInstalled,
// NotSignedIn and RateLimited; the rest end the call.
enum class AiErrorKind : std::uint8_t {
  NotInstalled = 0,      // no usable installation, or the server cannot be reached
  NotSignedIn = 1,       // not signed in, or signed in a way we refuse
  RateLimited = 2,       // usage or rate limit reached
  TimedOut = 3,          // no answer within the request's time-out
  InvalidOutput = 4,     // the answer broke the schema, also after the repair
  EmptyAnswer = 5,       // the answer was empty, also after the repair
  ModelUnavailable = 6,  // the chosen model is not available to the account
  UpdateRequired = 7,    // the installed copy is too old for the chosen model
  Failed = 8,            // any other failure
  Cancelled = 9,         // the call was stopped through its token
};

class AiError {
 public:
  // The one way to make an error: the detail passes through redact_secrets.
  AiError(std::string_view detail, std::optional<AiProviderId> provider, AiErrorKind kind);

  const std::string& detail() const { return detail_; }
  std::optional<AiProviderId> provider() const { return provider_; }
  AiErrorKind kind() const { return kind_; }

  // The same error credited to another provider; the detail is kept as it is.
  AiError with_provider(std::optional<AiProviderId> provider) const;

  // The sentence the user reads ("Codex isn't signed in."). An InvalidOutput
  // error lists up to three of the problems its detail holds.
  std::string message() const;

  // A short instruction for the user ("Sign in to Codex"); none for Cancelled.
  static std::optional<std::string> next_step(std::optional<AiProviderId> provider,
                                              AiErrorKind kind);

  friend bool operator==(const AiError&, const AiError&) = default;

 private:
  std::string detail_;
  std::optional<AiProviderId> provider_;
  AiErrorKind kind_;
};

// Prints message(), so test failures read like what the user sees.
std::ostream& operator<<(std::ostream& out, const AiError& error);

}  // namespace ai
