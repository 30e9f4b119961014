#pragma once

// The provider every AI task talks to: the provider the user chose, then
// the fallbacks. Information comes from the first provider; a completion
// moves on to the next provider only while providers are unavailable (not
// installed, not signed in, rate-limited). Holds no state besides its list
// and no lock; providers are never called in parallel for one request.
#include <memory>
#include <vector>

#include "ai/provider.h"

namespace ai {

class ProviderChain final : public AiProvider {
 public:
  // At least one provider; the first is the chosen one.
  explicit ProviderChain(std::vector<std::shared_ptr<const AiProvider>> providers);

  AiProviderId id() const override;
  bool accepts_schema() const override;
  std::vector<FoundInstallation> installations() const override;
  std::expected<SignInStatus, AiError> sign_in_status(std::stop_token token) const override;
  std::expected<std::vector<ModelInfo>, AiError> models(std::stop_token token) const override;
  std::vector<std::string> effort_levels(std::optional<std::string_view> model) const override;
  // A fallback gets the request without model and effort, so it never sees
  // a model name meant for another provider. The error names the provider
  // that gave it.
  std::expected<Completion, AiError> complete(const CompletionRequest& request,
                                              std::stop_token token) const override;
  ConnectivityReport test(const quor_core::Clock& clock, std::stop_token token) const override;

  // The providers in the order they are tried.
  const std::vector<std::shared_ptr<const AiProvider>>& providers() const { return providers_; }

 private:
  const AiProvider& first() const { return *providers_.front(); }

  std::vector<std::shared_ptr<const AiProvider>> providers_;
};

}  // namespace ai
