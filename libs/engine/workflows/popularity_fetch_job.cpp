/*
 * Runs a popularity job. The project's stored market phrases are grouped by country, optionally
 * narrowed to the task's markets, and the providers are taken once from the registry. Each country
 * is then asked of every provider. Successful scores are stored, unserved markets are noted in the
 * registry, and other failures are collected as "id: message". Progress is reported per country,
 * and the project change is announced before the outcome is decided.
 */
#include "engine/workflows/popularity_fetch_job.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/base/db_call.h"
#include "engine/base/throttle_pauser.h"
#include "popularity/provider.h"
#include "quor-core/text/ascii.h"
#include "storage/repos/popularity.h"
#include "storage/repos/terms.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using popularity::PopularityError;

// Country code to its phrases, codes ascending, phrases in listing order.
using PhrasesByCountry = std::map<std::string, std::vector<std::string>>;

// Without `markets` every country is kept. An empty list keeps none. With {"us"}, rows for "de"
// are dropped and only the "us" phrases are grouped.
std::expected<PhrasesByCountry, ApiError> phrases_by_country(
    const Engine& engine, std::int64_t project_id,
    const std::optional<std::vector<std::string>>& markets) {
  const auto pairs = TRY(with_db(engine.db(), [project_id](storage::Connection& conn) {
    return repos::list_project_market_phrases(conn, project_id);
  }));
  PhrasesByCountry grouped;
  for (const repos::MarketPhrase& pair : pairs) {
    if (markets && std::ranges::find(*markets, pair.country) == markets->end()) continue;
    grouped[pair.country].push_back(pair.phrase);
  }
  return grouped;
}

// Clamps the count so the progress total cannot wrap; any count above the uint32 maximum reports
// that maximum.
std::uint32_t popularity_step_count(std::size_t n) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::expected<void, ApiError> fetch_popularity_job(const jobs::JobCtx& ctx,
                                                   const repos::Project& project,
                                                   const jobs::task::Popularity& task) {
  const Engine& engine = ctx.engine();
  // The list taken here serves every market of the run, whatever rebuilds happen meanwhile.
  const popularity::ProviderList sources = engine.popularity().snapshot();
  if (sources.empty()) {
    return std::unexpected(
        ApiError::invalid_input("Connect Apple Ads or Google Ads (or import a file) first."));
  }
  const PhrasesByCountry countries = TRY(phrases_by_country(engine, project.id, task.markets));
  // With no countries, n is 0 and the loop is skipped, leaving only the final report of 0 of 0.
  const std::uint32_t n = popularity_step_count(countries.size());

  std::uint64_t stored = 0;
  std::vector<std::string> failures;
  std::uint32_t i = 0;
  for (const auto& [country, phrases] : countries) {
    // The step index is reported before the market is fetched, labelled with the upper-cased
    // country code. A failing report ends the run through TRY.
    TRY(ctx.report_progress(i++, n, quor_core::ascii_upper(country)));
    const popularity::FetchRequest request{
        .market = {project.store, country}, .phrases = phrases, .stop = ctx.stop_token()};
    const auto answers = popularity::fetch_from_providers(sources, request);
    // A stop ends the sources' waits and requests; what they left is no
    // failure of theirs.
    if (ctx.stop_token().stop_requested()) return std::unexpected(cancelled_error());
    for (const auto& answer : answers) {
      // A market the source does not serve is no failure of the run, but
      // the source's status names it rather than leaving it unexplained.
      const bool unserved =
          !answer.result && answer.result.error().is<PopularityError::Unsupported>();
      // A success notes the market as served (true) and an Unsupported error as unserved (false).
      // Other failures are not noted here and go to `failures` below.
      if (answer.result || unserved)
        engine.popularity().note_market_answer(answer.source, request.market, !unserved);
      if (answer.result) {
        // Each answer's scores are written under their own database call, and `stored` adds up the
        // counts the upserts return.
        stored += TRY(with_db(engine.db(), [&](storage::Connection& conn) {
          return repos::upsert_popularity_scores(conn, answer.result->scores);
        }));
      } else if (!unserved) {
        failures.push_back(fmt::format("{}: {}", answer.id, answer.result.error().message()));
      }
    }
  }
  TRY(ctx.report_progress(n, n, std::nullopt));
  // The change is announced even when every source failed, since earlier markets may have stored
  // scores.
  const std::int64_t changed[] = {project.id};
  emit_projects_changed(engine, changed);

  // The run succeeds when nothing failed, even if nothing was stored, for example when every
  // source left every market unserved.
  if (stored == 0 && !failures.empty()) {
    return std::unexpected(ApiError(ErrorCode::PopularityError, failures.front()));
  }
  return {};
}

}  // namespace engine::workflows
