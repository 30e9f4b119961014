#pragma once

// The project card: what the project list and the board's header show of
// one project, its counts read afresh from the database.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

struct ProjectSummary {
  std::string id;  // decimal
  quor_core::Store store = quor_core::Store::Apple;
  storage::repos::ProjectKind kind = storage::repos::ProjectKind::Mine;
  std::string name;
  std::optional<std::string> app_id;    // absent for brainstorm projects
  std::optional<std::string> icon_url;  // only what sanitize_icon_url lets through
  std::optional<std::string> developer;
  std::optional<std::string> folder_id;  // decimal
  std::int64_t order = 0;
  std::vector<std::string> markets;  // in market position order
  std::string main_market;
  std::optional<std::string> brief;
  quor_core::CheckSchedule auto_check = quor_core::CheckSchedule::Inherit;
  std::uint32_t keyword_count = 0;        // visible keywords
  std::uint32_t top10_count = 0;          // visible keywords ranked 1 to 10 in the main market
  std::optional<std::string> checked_at;  // RFC 3339, whole seconds
  bool busy = false;                      // a job of the project is queued or running
  // Distinct (market, phrase) searches of visible keywords, checked at
  // least once or never.
  std::uint32_t checked_phrases = 0;
  std::uint32_t unchecked_phrases = 0;
  std::string audit_step = "idle";  // the optimizer's step
};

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

nlohmann::json to_value(const ProjectSummary& summary);

}  // namespace engine::views
