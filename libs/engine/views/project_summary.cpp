/*
 * Builds the project cards. read_summary_rows reads one project's markets, visible keyword ids,
 * market phrases, optimizer state and latest pages. busy_project_ids turns the active jobs into
 * the set of busy projects. summarize_project combines a project row, its card rows and its pages
 * into a ProjectSummary. Pages of hidden keywords are left out of every count.
 */
#include "engine/views/project_summary.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/store/store_app.h"
#include "quor-core/time.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/project_pages.h"
#include "storage/repos/terms.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using storage::StorageError;

// A rank of 10 counts as top 10; a rank of 11 does not.
constexpr std::uint32_t kTopRanks = 10;

std::string audit_step(const std::optional<repos::StoredOptimizerState>& stored) {
  if (!stored) return "idle";
  // The third argument turns off exceptions, so malformed JSON yields a discarded value. That
  // value is not an object, and the function falls back to "idle".
  const nlohmann::json doc = nlohmann::json::parse(stored->state, nullptr, false);
  if (!doc.is_object()) return "idle";
  const auto state = doc.find("state");
  if (state == doc.end() || !state->is_object()) return "idle";
  const auto step = state->find("step");
  if (step == state->end() || !step->is_string()) return "idle";
  const auto& name = step->get_ref<const std::string&>();
  // A step name not in kOptimizerStepNames is reported as "idle", like every missing or mistyped
  // field above.
  const bool known =
      std::ranges::find(api::kOptimizerStepNames, name) != api::kOptimizerStepNames.end();
  return known ? name : "idle";
}

// A country and a phrase as one key; countries are two letters, so the
// separator cannot be part of one.
std::string search_key(std::string_view country, std::string_view phrase) {
  std::string key(country);
  key += '\n';
  key += phrase;
  return key;
}

bool ranks_in_top10(const repos::ProjectPage& page) {
  // A page without a rank never counts as top 10.
  return page.app_rank && *page.app_rank <= kTopRanks;
}

std::unordered_set<std::int64_t> visible_keywords(std::span<const repos::Keyword> keywords) {
  std::unordered_set<std::int64_t> visible;
  for (const repos::Keyword& keyword : keywords) {
    if (!keyword.hidden) visible.insert(keyword.id);
  }
  return visible;
}

}  // namespace

BusyProjectIds busy_project_ids(const std::vector<repos::JobRow>& active) {
  BusyProjectIds busy;
  for (const repos::JobRow& job : active) {
    // Jobs without a project id are ignored. Several jobs on one project yield one entry.
    if (job.project_id) busy.insert(*job.project_id);
  }
  return busy;
}

// The reads run in order, and the first failing read returns its StorageError.
std::expected<SummaryRows, StorageError> read_summary_rows(storage::Connection& conn,
                                                           std::int64_t project_id) {
  SummaryRows read;
  read.card.markets = TRY(repos::list_project_markets(conn, project_id));
  read.card.visible = visible_keywords(TRY(repos::list_keywords(conn, project_id)));
  read.card.phrases = TRY(repos::list_project_market_phrases(conn, project_id));
  read.card.optimizer = TRY(repos::get_optimizer_state(conn, project_id));
  read.pages = TRY(repos::latest_project_pages(conn, project_id));
  return read;
}

ProjectSummary summarize_project(const repos::Project& project, CardRows rows,
                                 std::span<const repos::ProjectPage> pages, bool busy) {
  const std::int64_t id = project.id;
  std::unordered_set<std::int64_t> top10;
  std::unordered_set<std::string> checked;
  // Pages whose keyword is hidden or not listed are skipped entirely. A page counts as checked in
  // any market. Only main-market pages count toward top 10, and they are counted per keyword id,
  // so a keyword ranking on two pages counts once.
  for (const repos::ProjectPage& page : pages) {
    if (!rows.visible.contains(page.keyword_id)) continue;
    checked.insert(search_key(page.country, page.phrase));
    if (page.country == project.main_country && ranks_in_top10(page)) {
      top10.insert(page.keyword_id);
    }
  }
  // A market phrase counts as checked when some visible keyword's page has the same country and
  // phrase. This count never exceeds rows.phrases.size(), so the unchecked count below cannot
  // wrap.
  const auto checked_phrases = static_cast<std::uint32_t>(
      std::count_if(rows.phrases.begin(), rows.phrases.end(), [&](const repos::MarketPhrase& p) {
        return checked.contains(search_key(p.country, p.phrase));
      }));

  ProjectSummary summary;
  summary.id = std::to_string(id);
  summary.store = project.store;
  summary.kind = project.kind;
  summary.name = project.name;
  summary.app_id = project.store_app_id;
  summary.icon_url = project.icon_url ? sanitize_icon_url(*project.icon_url) : std::nullopt;
  summary.developer = project.developer;
  if (project.folder_id) summary.folder_id = std::to_string(*project.folder_id);
  summary.order = project.position;
  summary.markets = std::move(rows.markets);
  summary.main_market = project.main_country;
  summary.brief = project.brief;
  summary.auto_check = project.auto_check;
  // Only visible keywords are counted.
  summary.keyword_count = static_cast<std::uint32_t>(rows.visible.size());
  summary.top10_count = static_cast<std::uint32_t>(top10.size());
  if (project.last_checked_at)
    summary.checked_at = quor_core::rfc3339_seconds(*project.last_checked_at);
  summary.busy = busy;
  summary.checked_phrases = checked_phrases;
  summary.unchecked_phrases = static_cast<std::uint32_t>(rows.phrases.size()) - checked_phrases;
  summary.audit_step = audit_step(rows.optimizer);
  return summary;
}

}  // namespace engine::views
