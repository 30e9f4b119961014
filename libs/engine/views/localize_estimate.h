#pragma once

// The store side and the wall time of a localisation estimate: how many of
// the run's searches today's stored pages already answer, the store
// requests left, and the time the run is expected to take. Reads only.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"
#include "storage/repos/terms.h"

namespace engine::views {

struct MarketChecks {
  std::uint32_t cached = 0;    // known searches that today's pages answer
  std::uint32_t requests = 0;  // rounded
};

// `measured`: searches of known phrases, read against today's pages as a
// rank check would; `unmeasured`: one market code per search of a phrase
// still to be found, costed as a never-searched phrase. invalid_input
// "unknown market \"<code>\"" for a Google Play market the store lacks.
std::expected<MarketChecks, ApiError> estimate_market_checks(
    const Engine& engine, quor_core::Store store,
    std::span<const storage::repos::MarketPhrase> measured,
    std::span<const std::string> unmeasured);

// Each AI request reckoned at 20 seconds, `parallel` at once (0 counts as
// 1); store requests at `interval` each. Scope all searches while the AI
// works (the longer of the two), scope markets one after the other (their
// sum). Whole seconds, rounded up.
std::uint32_t localize_eta_seconds(api::LocalizeScope scope, std::uint32_t requests,
                                   std::chrono::duration<double> interval, std::uint32_t ai_calls,
                                   std::uint32_t parallel);

}  // namespace engine::views
