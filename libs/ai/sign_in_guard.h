#pragma once

// Refuses an agent that is not signed in, or that is signed in with a
// pay-per-use API key while the user has not allowed API billing for it.
#include <expected>

#include "ai/error.h"
#include "ai/provider_id.h"
#include "ai/records.h"

namespace ai {

// NotSignedIn for `provider` when refused: the API-key sentence, else the
// status's own detail (even an empty one), else "not signed in".
std::expected<void, AiError> ensure_subscription_sign_in(AiProviderId provider,
                                                         bool allow_api_billing,
                                                         const SignInStatus& status);

}  // namespace ai
