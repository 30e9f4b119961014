/*
 * Answers a rank check for one phrase. check_phrase_rank stops at once on a cancelled job, then,
 * unless forced, answers from today's stored page, completing any Google Play card details that
 * page lacks. Otherwise it searches the store through wait_out_throttles, stores and announces the
 * page, and completes Google details. us_page_check reuses this path for US pages.
 */
#include "engine/checks/rank_check_phrase.h"

#include <chrono>
#include <optional>
#include <utility>

#include "engine/base/db_call.h"
#include "engine/checks/rank_check_log.h"
#include "engine/checks/rank_check_page.h"
#include "engine/checks/serp_storage.h"
#include "engine/checks/wait_out_throttles.h"
#include "quor-core/time.h"
#include "quor-core/try.h"

namespace engine::checks {
namespace {

namespace repos = storage::repos;

std::expected<CheckedPhrase, ApiError> answer_from_todays_page(
    const Engine& engine, const ThrottlePauser& job, repos::SerpSnapshot page,
    std::span<const std::int64_t> notify_ids) {
  // A complete page costs no request, hence empty stats; cached stays true even when details must
  // still be fetched.
  if (!lacks_details(page)) return CheckedPhrase{std::move(page), {}, true};
  FetchedSerp completed = TRY(fetch_serp(engine, job, page, notify_ids));
  return CheckedPhrase{std::move(completed.snapshot), completed.stats, true};
}

std::expected<CheckedPhrase, ApiError> store_fresh_page(const Engine& engine,
                                                        const ThrottlePauser& job, FetchedSerp page,
                                                        std::span<const std::int64_t> notify_ids) {
  CheckStats stats = page.stats;
  // Metrics are estimated only when no card is pending, so a Google page stored with pending cards
  // has no volume, which lacks_details detects on a later check.
  repos::SerpSnapshot row =
      TRY(save_serp_snapshot(engine, std::move(page.snapshot), stats.details_pending == 0));
  // The page is announced before its details are fetched, so a failed detail fetch still leaves it
  // stored and announced.
  emit_projects_changed(engine, notify_ids);
  // App Store pages come with every card they will get.
  if (row.store == quor_core::Store::Google) {
    FetchedSerp completed = TRY(fetch_serp(engine, job, row, notify_ids));
    row = std::move(completed.snapshot);
    // Request counts add up, but details_pending is replaced, since the completing fetch reports
    // what is still pending after it.
    stats.add_requests(completed.stats);
    stats.details_pending = completed.stats.details_pending;
  }
  log_phrase_checked(row, stats);
  return CheckedPhrase{std::move(row), stats, false};
}

}  // namespace

storage::Day check_day(const Engine& engine) {
  return quor_core::utc_day(engine.clock().now());
}

std::expected<std::optional<repos::SerpSnapshot>, ApiError> todays_page(const Engine& engine,
                                                                        quor_core::Store store,
                                                                        std::string_view country,
                                                                        std::string_view phrase) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::get_snapshot_for_day(conn, store, country, phrase, check_day(engine));
  });
}

bool lacks_details(const repos::SerpSnapshot& page) {
  return page.store == quor_core::Store::Google && !page.volume && !page.result_ids.empty();
}

std::expected<CheckedPhrase, ApiError> check_phrase_rank(const Engine& engine,
                                                         const ThrottlePauser& job,
                                                         quor_core::Store store,
                                                         std::string_view country,
                                                         std::string_view phrase, bool force,
                                                         std::span<const std::int64_t> notify_ids) {
  if (job.is_cancelled()) return std::unexpected(cancelled_error());
  if (!force) {
    if (auto stored = TRY(todays_page(engine, store, country, phrase))) {
      return answer_from_todays_page(engine, job, *std::move(stored), notify_ids);
    }
  }
  StoreAnswer<FetchedSerp> searched = TRY(wait_out_throttles(
      job, [&] { return search_store_page(engine, store, country, phrase, job.stop_token()); }));
  // The outer TRY ends on cancellation or exhausted throttling; this one ends on any other search
  // error.
  FetchedSerp page = TRY(std::move(searched));
  return store_fresh_page(engine, job, std::move(page), notify_ids);
}

UsPageFetcher us_page_check(const Engine& engine, const ThrottlePauser& job,
                            quor_core::Store store) {
  // Engine and job are captured by reference and must outlive the fetcher. force is false, so
  // today's page is reused, and the empty id list notifies no project.
  return [&engine, &job,
          store](std::string_view phrase) -> std::expected<repos::SerpSnapshot, ApiError> {
    CheckedPhrase checked = TRY(check_phrase_rank(engine, job, store, "us", phrase, false, {}));
    return std::move(checked.snapshot);
  };
}

}  // namespace engine::checks
