#pragma once

// Finds every installed copy of an agent program without running anything:
// the folders of the PATH, then the usual installer folders (npm, bun,
// volta, nvm, the agents' own), with "*" standing for every entry of a
// folder. Each existing regular file counts once, however many folders or
// links lead to it.
#include <filesystem>
#include <vector>

#include "ai/agent_env.h"
#include "ai/provider_id.h"
#include "ai/records.h"

namespace ai {

// In order: PATH folders in PATH order, then the installer folders; the
// entries of a "*" in descending order of their paths. Versions are left
// empty. Never fails: what cannot be read is skipped.
std::vector<FoundInstallation> discover_installations(const AgentEnv& env, AiProviderId provider);

// The paths that discover_installations finds with a fresh snapshot of our
// PATH and HOME, in the same order.
std::vector<std::filesystem::path> find_installation_paths(AiProviderId provider);

}  // namespace ai
