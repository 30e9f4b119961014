#pragma once

// The project card (api::ProjectSummary): what the project list and the
// board's header show of one project, its counts read afresh from the
// database.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/snapshot.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/choices.h"
#include "quor-core/vocab.h"
#include "storage/repos/jobs.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/project_pages.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::views {

using api::ProjectSummary;
using api::to_value;

using BusyProjectIds = std::unordered_set<std::int64_t>;

// The projects of `active`, the queued and running jobs already read.
BusyProjectIds busy_project_ids(const std::vector<storage::repos::JobRow>& active);

// What a card counts besides the project row and its newest search pages.
struct CardRows {
  std::vector<std::string> markets;                   // in market position order
  std::unordered_set<std::int64_t> visible;           // the keywords not hidden
  std::vector<storage::repos::MarketPhrase> phrases;  // of the visible keywords
  std::optional<storage::repos::StoredOptimizerState> optimizer;
};

// A card's rows besides the project row.
struct SummaryRows {
  CardRows card;
  std::vector<storage::repos::ProjectPage> pages;  // the newest per keyword and market
};

// Reads on a connection whose lock the caller holds.
std::expected<SummaryRows, storage::StorageError> read_summary_rows(storage::Connection& conn,
                                                                    std::int64_t project_id);

// The card of rows already read; `pages` as latest_project_pages lists them.
ProjectSummary summarize_project(const storage::repos::Project& project, CardRows rows,
                                 std::span<const storage::repos::ProjectPage> pages, bool busy);

}  // namespace engine::views
