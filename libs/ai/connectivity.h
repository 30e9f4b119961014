#pragma once

// The connectivity test every provider runs: a tiny question whose answer
// is known, asked through the structured completion (with its one repair).
// It never fails as an operation; an error becomes the report's problem.
// It takes no pool slot.
#include <stop_token>

#include "ai/provider.h"
#include "ai/records.h"

namespace ai {

ConnectivityReport run_connectivity_test(const AiProvider& provider, std::stop_token token);

}  // namespace ai
