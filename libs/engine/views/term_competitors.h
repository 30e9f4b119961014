#pragma once

// The competitors on one search page, as the term view lists them: every
// other app among the first ten results, one row each, in page order.
#include <vector>

#include "engine/views/competitors.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"

namespace engine::views {

// `listing` tells whether the keyword is in the listing section, which
// doubles the page's weight. Apps above the project's app (or all, when it
// is not ranked) are losing_to, the others ahead_of; a project without a
// store app has only top rows.
std::vector<CompetitorRow> term_competitor_rows(const storage::repos::Project& project,
                                                bool listing,
                                                const storage::repos::SerpSnapshot& page);

}  // namespace engine::views
