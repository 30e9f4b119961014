#pragma once

// The connectivity test every provider runs: a tiny question whose answer
// is known, asked through the structured completion (with its one repair).
// It never fails as an operation; an error becomes the report's problem.
// It takes no pool slot.
#include <stop_token>

#include "ai/provider.h"
#include "ai/records.h"
#include "quor-core/clock.h"

namespace ai {

// The latency is the time the answer took on `clock`'s monotonic reading.
ConnectivityReport run_connectivity_test(const AiProvider& provider, const quor_core::Clock& clock,
                                         std::stop_token token);

}  // namespace ai
