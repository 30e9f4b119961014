/*
 * Decides from a sign-in status whether an agent may run for a provider. Being signed in is
 * checked first, and only then the sign-in method against the API billing switch.
 */
#include "ai/sign_in_guard.h"

#include <fmt/format.h>

namespace ai {

std::expected<void, AiError> ensure_subscription_sign_in(AiProviderId provider,
                                                         bool allow_api_billing,
                                                         const SignInStatus& status) {
  if (!status.signed_in) {
    return std::unexpected(
        AiError(status.detail.value_or("not signed in"), provider, AiErrorKind::NotSignedIn));
  }
  // Every method other than ApiKey passes. An API key passes only when billing is allowed.
  if (status.method == SignInMethod::ApiKey && !allow_api_billing) {
    return std::unexpected(AiError(
        fmt::format("{} is signed in with a pay-per-use API key. Sign in with your subscription, "
                    "or allow API billing for this provider in Settings.",
                    display_name(provider)),
        provider, AiErrorKind::NotSignedIn));
  }
  return {};
}

}  // namespace ai
