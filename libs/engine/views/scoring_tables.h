#pragma once

// The scoring tables a view judges its cells with.
#include <memory>

#include "engine/core/engine.h"
#include "quor-core/scoring.h"

namespace engine::views {

// The tables of the engine's asset bundle; nothing when the engine has no
// bundle, and the views then build without verdicts or opportunity scores.
// Never fails.
std::shared_ptr<const quor_core::ScoringTables> current_scoring_tables(const Engine& engine);

}  // namespace engine::views
