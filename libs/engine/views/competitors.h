#pragma once

// The other apps that share a project's search results, per market: apps
// ranked above the project's app (losing_to), apps it beats (ahead_of) and
// the apps that dominate the first results (top). Computed from the newest
// stored page of every keyword's phrase; nothing here queries.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/api/term.h"
#include "engine/views/latest_pages.h"
#include "quor-core/app_summary.h"
#include "storage/repos/projects.h"

namespace engine::views {

using api::competitor_rows_to_value;
using api::CompetitorRelation;
using api::CompetitorRow;
using api::to_text;
using api::to_value;

// Keyword id to "in the listing section", for every keyword of the project,
// hidden ones included.
using ListingFlags = std::unordered_map<std::int64_t, bool>;

using CompetitorsByMarket = std::map<std::string, std::vector<CompetitorRow>>;

// The rows of one market: losing_to, then ahead_of, then top (top only for a
// project without a store app), at most 15 of each, best score first. An app
// needs two shared phrases to count.
std::vector<CompetitorRow> market_competitors(const storage::repos::Project& project,
                                              std::string_view country, const ListingFlags& listing,
                                              const LatestPages& pages);

// One entry per country of the list, an empty list when nothing qualifies.
CompetitorsByMarket competitors_by_market(const storage::repos::Project& project,
                                          std::span<const std::string> countries,
                                          const ListingFlags& listing, const LatestPages& pages);

}  // namespace engine::views
