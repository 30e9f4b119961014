#pragma once

// Turning a rank check's pages into the metrics the board shows: each
// market's density for the day (how its apps compare with the same apps in
// the United States store), then an estimated volume and difficulty on
// every page the run checked.
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/engine.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"

namespace engine::workflows {

// The stored pages (with their row ids) a run checked, by country in
// ascending order, each list in check order.
using PagesByMarket = std::map<std::string, std::vector<storage::repos::SerpSnapshot>>;

// Market by market, alphabetically: the density (missing US pages are
// checked through `job`, unless `stopped`, when the run already ended on
// throttling or a stop), then the metrics of each page, replacing those it
// had. There is no enclosing transaction: the first failure ends the merge
// and what was written before it stays.
std::expected<void, ApiError> merge_check_results(const Engine& engine, const ThrottlePauser& job,
                                                  const storage::repos::Project& project,
                                                  const PagesByMarket& pages, bool stopped);

}  // namespace engine::workflows
