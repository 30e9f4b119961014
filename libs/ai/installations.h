#pragma once

// The found copies of an agent program with their versions, in the order
// the user sees and the providers use them.
#include <filesystem>
#include <optional>
#include <vector>

#include "ai/agent_env.h"
#include "ai/process_runner.h"
#include "ai/provider_id.h"
#include "ai/records.h"

namespace ai {

struct ProbedInstallations {
  std::vector<FoundInstallation> installations{};
  // The newest copy, pinned or not; the provider runs it by default.
  std::optional<std::filesystem::path> newest{};
};

// Discovers the copies, asks each in turn for "--version" (20 seconds each,
// with the environment child_env gives `env`), sorts them newest first
// (copies of equal or unknown version keep their order) and then moves the
// `pinned` copy to the front. A copy that fails to answer stays, without a
// version. Never fails.
ProbedInstallations probe_installations(const ProcessRunner& runner, const AgentEnv& env,
                                        AiProviderId provider,
                                        const std::optional<std::filesystem::path>& pinned);

}  // namespace ai
