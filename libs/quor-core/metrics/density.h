#pragma once

// Market density: how strong apps are in a market relative to the United
// States store, measured on the apps that one phrase finds in both. It scales
// keyword difficulty, so that a small market is not judged by United States
// rating counts.
#include <optional>
#include <span>

#include "quor-core/app_summary.h"

namespace quor_core {

// The median of local strength / United States strength over the apps found
// in both result lists (each app counted once, its first card), clamped to
// [0.001, 1]. Nothing with fewer than five such apps.
std::optional<double> market_density(std::span<const AppSummary> local,
                                     std::span<const AppSummary> united_states);

}  // namespace quor_core
