#pragma once

// How established an app is, from what a search result card tells: the
// App Store shows rating counts only; Google Play also shows installs, of
// which roughly one in sixty leaves a rating.
#include "quor-core/app_summary.h"
#include "quor-core/vocab.h"

namespace quor_core {

// App Store: the rating count. Google Play: with d = installs / 60 (0 when
// unknown) and r the rating count, sqrt(r × d) when both are non-zero, else
// the larger of the two.
double app_strength(const AppSummary& app, Store store);

}  // namespace quor_core
