/*
 * Supplies the shared readiness check: the first installation found is chosen, then the provider's
 * sign-in status decides whether it is ready.
 */
#include "ai/provider.h"

#include <utility>

namespace ai {

ProviderReadiness AiProvider::resolve_installation(std::stop_token token) const {
  ProviderReadiness readiness{.installations = installations(), .provider = id()};
  if (readiness.installations.empty()) {
    readiness.problem =
        present_problem(AiError("no installation found", id(), AiErrorKind::NotInstalled));
    return readiness;
  }
  readiness.chosen = readiness.installations.front();
  auto status = sign_in_status(std::move(token));
  if (!status) {
    readiness.problem = present_problem(status.error());
    return readiness;
  }
  if (!status->signed_in) {
    readiness.problem =
        present_problem(AiError(status->detail.value_or(""), id(), AiErrorKind::NotSignedIn));
  }
  // The status is kept even when the user is not signed in; ready is true only when no problem was
  // recorded.
  readiness.sign_in = std::move(*status);
  readiness.ready = !readiness.problem;
  return readiness;
}

}  // namespace ai
