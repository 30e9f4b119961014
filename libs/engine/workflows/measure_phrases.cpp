/*
 * Measures a list of candidate phrases in one market in three passes. The first checks each
 * phrase's result page, keeping successes both in order and as a flat list. The second feeds those
 * pages and the US reference phrases to update_market_density, which yields one density value. The
 * third builds one metric per phrase: best popularity, plus volume and difficulty estimated from
 * its page and that density and written back onto the stored snapshot, plus the project's rank on
 * the page.
 */
#include "engine/workflows/measure_phrases.h"

#include <algorithm>
#include <optional>

#include "engine/base/db_call.h"
#include "engine/checks/market_density.h"
#include "engine/checks/rank_check_phrase.h"
#include "quor-core/log.h"
#include "quor-core/metrics/signal.h"
#include "quor-core/try.h"
#include "storage/repos/popularity.h"
#include "storage/repos/snapshots.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

// Returns nullopt, not zero, when no popularity score is stored for the phrase.
std::expected<std::optional<std::uint8_t>, storage::StorageError> best_popularity(
    storage::Connection& conn, quor_core::Store store, std::string_view country,
    std::string_view phrase) {
  const std::vector<repos::PopularityScore> scores =
      TRY(repos::popularity_for_phrase(conn, store, country, phrase));
  if (scores.empty()) return std::nullopt;
  // With a projection on score, ties go to whichever entry ranges::max picks, and only the score
  // is kept.
  return std::ranges::max(scores, {}, &repos::PopularityScore::score).score;
}

std::optional<std::uint32_t> rank_on_page(const repos::SerpSnapshot& page,
                                          const std::optional<std::string>& app_id) {
  if (!app_id) return std::nullopt;
  const auto found = std::ranges::find(page.result_ids, *app_id);
  if (found == page.result_ids.end()) return std::nullopt;
  // Ranks are 1-based: an app id at index 0 of result_ids gives rank 1.
  return static_cast<std::uint32_t>(found - page.result_ids.begin() + 1);
}

}  // namespace

std::expected<std::vector<ai::prompt::PhraseMetric>, ApiError> measure_phrases(
    const Engine& engine, const ThrottlePauser& job, const repos::Project& project,
    std::string_view country, std::span<const std::string> phrases, bool stored_pages_only) {
  const std::int64_t notify_ids[] = {project.id};
  // checked stays parallel to phrases, with nullopt for a failed check, so the second loop can
  // index both with i; measured_pages holds only the successes, for the density step.
  std::vector<std::optional<repos::SerpSnapshot>> checked;
  checked.reserve(phrases.size());
  std::vector<repos::SerpSnapshot> measured_pages;
  for (const std::string& phrase : phrases) {
    auto page =
        checks::check_phrase_rank(engine, job, project.store, country, phrase, false, notify_ids);
    if (page) {
      // Copied here because the snapshot is moved into checked on the next line.
      measured_pages.push_back(page->snapshot);
      checked.emplace_back(std::move(page->snapshot));
      continue;
    }
    // Rate limiting and cancellation abort the whole measurement; any other failure is logged and
    // the phrase simply gets no page.
    if (page.error().is(ErrorCode::RateLimited) || page.error().is(ErrorCode::Cancelled))
      return std::unexpected(std::move(page).error());
    quor_core::log::info("engine::workflows::check", "measure failed",
                         {{"phrase", phrase}, {"error", page.error().message}});
    checked.emplace_back(std::nullopt);
  }

  std::vector<std::string> us_phrases = TRY(checks::list_us_reference_phrases(engine, project.id));
  // In the US market the measured phrases also join the reference phrases.
  if (country == "us") us_phrases.insert(us_phrases.end(), phrases.begin(), phrases.end());
  const checks::DensityInputs inputs{
      .store = project.store,
      .country = std::string(country),
      .market_pages = std::move(measured_pages),
      .us_reference_phrases = std::move(us_phrases),
      .stored_pages_only = stored_pages_only,
  };
  // The density has to be known before the loop below, since every volume and difficulty estimate
  // depends on it.
  const double density = TRY(checks::update_market_density(
      engine, inputs, checks::us_page_check(engine, job, project.store)));

  std::vector<ai::prompt::PhraseMetric> metrics;
  metrics.reserve(phrases.size());
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    ai::prompt::PhraseMetric metric;
    metric.phrase = phrases[i];
    // Popularity is looked up even for phrases whose page check failed.
    metric.popularity = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
      return best_popularity(conn, project.store, country, phrases[i]);
    }));
    if (const std::optional<repos::SerpSnapshot>& page = checked[i]) {
      const quor_core::SerpEstimate estimate =
          quor_core::estimate_keyword_metrics({page->phrase, page->result_ids, page->top}, density,
                                              project.store, engine.asset_bundle()->generic_words);
      // The estimate is stored on the snapshot by its id; a storage error ends the measurement.
      TRY(with_db(engine.db(), [&](storage::Connection& conn) {
        return repos::set_snapshot_metrics(conn, page->id, estimate.volume, estimate.difficulty);
      }));
      metric.volume = estimate.volume;
      metric.difficulty = estimate.difficulty;
      // Stays nullopt when the project has no store app id or the app is not on the page.
      metric.rank = rank_on_page(*page, project.store_app_id);
    }
    metrics.push_back(std::move(metric));
  }
  return metrics;
}

}  // namespace engine::workflows
