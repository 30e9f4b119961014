#pragma once

// The three-step set-up checklist of an AI provider (install, sign in,
// finish) with, per step, a command the user can run in a terminal. The
// commands are only text here: nothing in this component runs them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider_id.h"

namespace ai {

struct ProviderSetupGuide {
  std::optional<std::string_view> install{};
  std::optional<std::string_view> sign_in{};
  std::optional<std::string_view> finish{};
};

// The fixed commands of a provider.
ProviderSetupGuide provider_setup_guide(AiProviderId provider);

struct AiSetupStep {
  std::string id{};     // "install", "sign_in" or "finish"
  std::string title{};  // "Install", "Sign in" or "Finish setup"
  std::optional<std::string> command{};
  bool done = false;

  friend bool operator==(const AiSetupStep&, const AiSetupStep&) = default;
};

// Install (done when installed), sign in (done when signed in) and finish
// (done when both are), always in this order.
std::vector<AiSetupStep> ai_setup_steps(AiProviderId provider, bool installed, bool signed_in);

}  // namespace ai
