#pragma once

// Numbers for the listing optimizer's candidate phrases in one market: the
// estimated volume and difficulty of today's result page, the best known
// popularity score and the project's rank. Every page looked at is stored
// as today's page and gets the estimates written onto it.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/prompt/inputs.h"
#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/engine.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// One metric per phrase, in order. A phrase whose page check fails has only
// its popularity; throttling and stopping end the whole measurement, as do
// the density step's and storage's errors. stored_pages_only: no US
// reference page is fetched for the density.
std::expected<std::vector<ai::prompt::PhraseMetric>, ApiError> measure_phrases(
    const Engine& engine, const ThrottlePauser& job, const storage::repos::Project& project,
    std::string_view country, std::span<const std::string> phrases, bool stored_pages_only);

}  // namespace engine::workflows
