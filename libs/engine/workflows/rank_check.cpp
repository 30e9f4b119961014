#include "engine/workflows/rank_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "engine/alerts/delivery.h"
#include "engine/alerts/raise_rank_alerts.h"
#include "engine/base/db_call.h"
#include "engine/checks/rank_check_log.h"
#include "engine/checks/rank_check_phrase.h"
#include "engine/checks/rank_check_plan.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/rank_check_merge.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"
#include "storage/repos/check_log.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

// What a run gathers from its successful phrases.
struct RunResults {
  checks::CheckStats totals;  // details_pending is not summed
  PagesByMarket pages;
  std::vector<alerts::RankObservation> observations;
  std::optional<ApiError> last_failure;
};

std::uint32_t saturated_count(std::size_t n) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// "US · photo editor"
std::string progress_note(const checks::CheckRow& row) {
  return fmt::format("{} \u00b7 {}", quor_core::ascii_upper(row.country), row.phrase);
}

// The newest page of the search before the day it was checked on; a run
// that crosses midnight compares a phrase checked after it with the page of
// the day the run began.
std::expected<std::optional<repos::SerpSnapshot>, ApiError> page_before(
    const Engine& engine, const repos::SerpSnapshot& checked) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::previous_snapshot(conn, checked.store, checked.country, checked.phrase,
                                    checked.day);
  });
}

// `took`: how long the lookup took on the engine's clock.
repos::CheckLogEntry log_entry(const jobs::JobCtx& job, const repos::Project& project,
                               const checks::CheckRow& row, std::chrono::nanoseconds took) {
  return {.project_id = project.id,
          .job_id = job.job_id(),
          .store = project.store,
          .country = row.country,
          .phrase = row.phrase,
          .outcome = repos::CheckOutcome::Fetched,
          .error = {},
          .duration = std::chrono::duration_cast<std::chrono::milliseconds>(took)};
}

std::expected<void, ApiError> record_success(const jobs::JobCtx& job, const checks::CheckRow& row,
                                             repos::CheckLogEntry entry,
                                             checks::CheckedPhrase checked, RunResults& results) {
  results.totals.add_requests(checked.stats);
  entry.outcome = checked.cached ? repos::CheckOutcome::Cached : repos::CheckOutcome::Fetched;
  checks::write_check_log(job.engine(), entry);
  auto previous = TRY(page_before(job.engine(), checked.snapshot));
  results.pages[row.country].push_back(checked.snapshot);
  results.observations.push_back(
      {row.country, row.phrase, std::move(checked.snapshot), std::move(previous)});
  return {};
}

// Throttling past the last pause and a stop end the run; any other failure
// only the phrase.
bool ends_run(const ApiError& error) {
  return error.is(ErrorCode::RateLimited) || error.is(ErrorCode::Cancelled);
}

void record_failure(const jobs::JobCtx& job, repos::CheckLogEntry entry, const ApiError& error) {
  entry.outcome = error.is(ErrorCode::RateLimited) ? repos::CheckOutcome::RateLimited
                                                   : repos::CheckOutcome::Failed;
  entry.error = error.message;
  checks::write_check_log(job.engine(), entry);
}

std::expected<void, ApiError> finish_run(const jobs::JobCtx& job, const repos::Project& project,
                                         std::uint32_t total, const RunResults& results) {
  const Engine& engine = job.engine();
  checks::log_check_finished(project, total, results.totals);
  TRY(job.report_progress(total, total, "Calibrating difficulty"));
  TRY(merge_check_results(engine, job, project, results.pages, false));
  TRY(job.report_progress(total, total, std::nullopt));
  const auto raised = TRY(alerts::raise_rank_alerts(engine, project, results.observations));
  alerts::deliver_rank_alerts(engine, project, raised);
  const auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::set_project_last_checked(conn, project.id, now);
  }));
  emit_project_changed(engine, project.id);
  return {};
}

}  // namespace

std::expected<void, ApiError> run_rank_check(const jobs::JobCtx& job, const repos::Project& project,
                                             const std::optional<std::vector<std::string>>& markets,
                                             bool force) {
  const Engine& engine = job.engine();
  const std::vector<checks::CheckRow> plan =
      TRY(read_db(engine.db(), [&](storage::Connection& conn) {
        return checks::plan_rank_check(conn, project, markets);
      }));
  const std::uint32_t total = saturated_count(plan.size());
  const std::int64_t notify_ids[] = {project.id};
  RunResults results;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const checks::CheckRow& row = plan[i];
    TRY(job.report_progress(saturated_count(i), total, progress_note(row)));
    const std::chrono::nanoseconds started = engine.clock().monotonic_now();
    auto checked = checks::check_phrase_rank(engine, job, project.store, row.country, row.phrase,
                                             force, notify_ids);
    const repos::CheckLogEntry entry =
        log_entry(job, project, row, engine.clock().monotonic_now() - started);
    if (checked) {
      TRY(record_success(job, row, entry, *std::move(checked), results));
      continue;
    }
    record_failure(job, entry, checked.error());
    if (ends_run(checked.error())) {
      TRY(merge_check_results(engine, job, project, results.pages, true));
      return std::unexpected(std::move(checked).error());
    }
    results.last_failure = std::move(checked).error();
  }
  // A run where every phrase failed checked nothing: the project keeps the
  // time of its last real check, so the page does not say "checked" now,
  // but the page still hears of the run, whose log rows it shows. The
  // failed job itself is the scheduler's record of the attempt.
  if (results.observations.empty() && results.last_failure) {
    checks::log_check_finished(project, total, results.totals);
    emit_project_changed(engine, project.id);
    return std::unexpected(*std::move(results.last_failure));
  }
  return finish_run(job, project, total, results);
}

}  // namespace engine::workflows
