/*
 * Implements the rank check fixture, where each helper takes the engine's database lock only for
 * its own work. The helpers seed projects, keywords and stored search pages, and read back the
 * check log, today's page, counters and events. check() drives a run the way the engine would: it
 * dispatches the action, claims the newest listed job and runs its task on the calling thread with
 * the fixture's stop token. run_events() turns drained engine events into plain strings and alert
 * JSON.
 */
#include "libs/engine/tests/rank_check_fixture.h"

#include <chrono>

#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task_json.h"
#include "engine/workflows/run_job_task.h"
#include "libs/storage/tests/test_sql.h"
#include "quor-core/time.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::testing {

namespace repos = storage::repos;
using nlohmann::json;
using storage::testing::ok;

// Rivals get ids 901 to 930. With rank 3 the app's id is inserted at index 2, so the page holds 31
// ids with the app third. Without a rank the page holds only rivals. The rank must lie in 1 to 31
// for the insert position to be valid.
std::vector<std::string> page_ranking(std::optional<int> rank) {
  std::vector<std::string> ids;
  for (int rival = 1; rival <= 30; ++rival) ids.push_back(std::to_string(900 + rival));
  if (rank) ids.insert(ids.begin() + (*rank - 1), std::string(kAppId));
  return ids;
}

// The recording host and alert sender are set as overrides before any engine opens, so the engine
// built by reopen(0) uses them. A scale of 0 makes throttle pauses take no time.
RankCheckTest::RankCheckTest() {
  host_override_ = host_;
  alerts_override_ = sent_;
  reopen(0);
}

void RankCheckTest::reopen(double pause_scale) {
  EngineConfig config = engine_config();
  config.throttle_pause_scale = pause_scale;
  open_engine(std::move(config));
}

std::int64_t RankCheckTest::add_project(const std::vector<std::string>& markets,
                                        const std::string& name) {
  // The project row and its market list are written under the same lock.
  auto lock = engine_->db().lock().value();
  const auto project = ok(repos::insert_project(
      *lock,
      repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, name, "us")
          .with_store_app_id(std::string(kAppId)),
      clock_->now()));
  ok(repos::replace_project_markets(*lock, project.id, markets));
  return project.id;
}

void RankCheckTest::remove_project(std::int64_t project) {
  auto lock = engine_->db().lock().value();
  ok(storage::testing::test_sql(*lock).execute("DELETE FROM projects WHERE id = ?1", project));
}

std::int64_t RankCheckTest::add_keyword(
    std::int64_t project, const std::string& label,
    const std::vector<std::pair<std::string, std::string>>& terms) {
  auto lock = engine_->db().lock().value();
  const auto now = clock_->now();
  const auto keyword = ok(repos::insert_keyword(*lock, project, label, repos::KeywordSource::Manual,
                                                quor_core::KeywordSection::Listing, now));
  // Each (country, phrase) pair becomes one manual term of the keyword, all stamped with the same
  // time.
  for (const auto& [country, phrase] : terms) {
    ok(repos::upsert_term(*lock, keyword.id, country, phrase, repos::TermSource::Manual, now));
  }
  return keyword.id;
}

void RankCheckTest::store_page(const std::string& country, const std::string& phrase, int days_back,
                               std::optional<int> rank) {
  repos::SerpSnapshot page;
  page.country = country;
  page.phrase = phrase;
  // checked_at is days_back days before now, and day is its UTC day, so days_back 1 stores
  // yesterday's page.
  page.checked_at = clock_->now() - std::chrono::days(days_back);
  page.day = quor_core::utc_day(page.checked_at);
  page.result_ids = page_ranking(rank);
  auto lock = engine_->db().lock().value();
  ok(repos::upsert_snapshot(*lock, page));
}

std::expected<void, ApiError> RankCheckTest::check(api::CheckRun action) {
  // A dispatch error is returned as is, before any job is looked up.
  TRY(dispatch_action(*engine_, std::move(action), false, {}));
  repos::JobRow job;
  {
    auto lock = engine_->db().lock().value();
    // Treats the first row of the recent jobs as the job just queued; at(0) throws when the list
    // is empty.
    job = ok(repos::list_recent_jobs(*lock)).at(0);
    ok(repos::claim_job(*lock, job.id, clock_->now()));
  }
  // A payload that does not read as a task becomes the ApiError built from its error JSON.
  const auto task = jobs::read_job_task(json::parse(job.payload.value()));
  if (!task) return std::unexpected(ApiError::from_json(task.error()));
  // The context gets the fixture's stop token, so a test can stop the run through stop_.
  const jobs::JobCtx ctx(engine_, stop_.get_token(), job.id);
  return workflows::run_job_task(ctx, *task, *engine_->asset_bundle());
}

std::expected<void, ApiError> RankCheckTest::check(std::int64_t project) {
  return check(api::CheckRun{.project_id = std::to_string(project)});
}

std::vector<LogRow> RankCheckTest::check_log() {
  auto lock = engine_->db().lock().value();
  return ok(storage::testing::test_sql(*lock).query_all(
      "SELECT country, phrase, outcome, error FROM check_log ORDER BY id",
      [](const storage::Row& row) -> std::expected<LogRow, storage::StorageError> {
        // The error column is read as optional, so a NULL error becomes nullopt.
        return LogRow{TRY(row.get<std::string>(0)), TRY(row.get<std::string>(1)),
                      TRY(row.get<std::string>(2)), TRY(row.get<std::optional<std::string>>(3))};
      }));
}

repos::SerpSnapshot RankCheckTest::todays_page(const std::string& country,
                                               const std::string& phrase) {
  const storage::Day today = quor_core::utc_day(clock_->now());
  auto lock = engine_->db().lock().value();
  auto page =
      ok(repos::get_snapshot_for_day(*lock, quor_core::Store::Apple, country, phrase, today));
  // A missing page fails the expectation, naming the country and phrase, but returns an empty
  // snapshot so the test can go on.
  EXPECT_TRUE(page.has_value()) << country << " " << phrase;
  return page.value_or(repos::SerpSnapshot{});
}

std::optional<quor_core::TimePoint> RankCheckTest::last_checked(std::int64_t project) {
  auto lock = engine_->db().lock().value();
  return ok(repos::get_project(*lock, project)).last_checked_at;
}

std::int64_t RankCheckTest::count(std::string_view table) {
  auto lock = engine_->db().lock().value();
  return storage::testing::query_int(*lock, "SELECT count(*) FROM " + std::string(table));
}

RankCheckTest::RunEvents RankCheckTest::run_events() {
  RunEvents seen;
  // Only progress of running jobs is kept. For example, done 2, total 5 and message "us" becomes
  // "2/5 us", while a null message leaves "2/5". Event kinds other than progress and rank alerts
  // are dropped.
  for (const EngineEvent& event : drain_events()) {
    if (const auto* progress = std::get_if<JobProgress>(&event)) {
      const json& job = *progress->job;
      if (job["status"] != "running") continue;
      std::string line = job["done"].dump() + "/" + job["total"].dump();
      if (!job["message"].is_null()) line += " " + job["message"].get<std::string>();
      seen.progress.push_back(std::move(line));
    } else if (const auto* alert = std::get_if<RankAlert>(&event)) {
      seen.alerts.push_back(*alert->alert);
    }
  }
  return seen;
}

}  // namespace engine::testing
