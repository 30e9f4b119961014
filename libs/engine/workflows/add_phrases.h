#pragma once

// Giving keywords their search phrases in a project's markets: the label
// itself where the store is searched in English, a translation elsewhere
// (the label when there is none). Phrases the user set by hand stay.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/runner.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// Absent lists mean all (every keyword, hidden ones included; every market
// of the project). Countries the project does not track and ids of other
// projects' keywords are ignored; with nothing left nothing is written or
// announced. The translations are asked for before the transaction that
// writes the phrases, after which the project's change is announced.
// `translator` is the calling job's AI runner, none when no AI provider is
// set up (every market then gets the label). The stop token is the job's;
// it ends a running translation, and then nothing is written.
// A translation that fails, or leaves out some keyword in some market,
// still has the English markets' phrases and the ones the agent gave
// written; the markets left without one keep what they had, and the
// translation's error is returned, so that a later localisation finishes.
std::expected<void, ApiError> add_phrases(
    const Engine& engine, const ai::AiRunner* translator, std::stop_token stop,
    const storage::repos::Project& project,
    const std::optional<std::vector<std::int64_t>>& keyword_ids,
    const std::optional<std::vector<std::string>>& markets);

}  // namespace engine::workflows
