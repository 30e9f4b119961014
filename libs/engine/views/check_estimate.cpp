/*
 * Estimates what a rank check would cost. It parses the project id, normalizes the market codes,
 * and in one read transaction loads the project and plans the check; estimate_pairs then counts
 * cached pairs and remaining requests and fills a tally of card details. Afterwards the counts are
 * clamped into 32-bit fields, the wall time is the request count times the store's request
 * interval rounded up, and for Google Play the cache hit share comes from the tally.
 */
#include "engine/views/check_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/checks/rank_check_plan.h"
#include "engine/views/pair_estimate.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "store-google/play_config.h"

namespace engine::views {
namespace {

// The bound is held as a double so the comparison happens before the cast.
constexpr double kMaxCount = std::numeric_limits<std::uint32_t>::max();

std::uint32_t clamped_count(double value) {
  // Negative values, zero and NaN all become 0, and anything above the bound becomes the bound, so
  // the cast cannot overflow.
  if (!(value > 0)) return 0;
  return static_cast<std::uint32_t>(std::min(value, kMaxCount));
}

std::optional<std::vector<std::string>> normalized_markets(
    const std::optional<std::vector<std::string>>& markets) {
  // Absent stays absent (every market) and an empty list stays empty (none).
  if (!markets) return std::nullopt;
  std::vector<std::string> codes;
  codes.reserve(markets->size());
  for (const std::string& code : *markets) {
    // For example " US " becomes "us".
    codes.push_back(quor_core::ascii_lower(quor_core::utf8::trim_white_space(code)));
  }
  return codes;
}

}  // namespace

std::chrono::nanoseconds estimate_request_interval(const Engine& engine, quor_core::Store store) {
  const store_http::RateLimiter& limiter = engine.http().limiter();
  // Google Play uses the interval of the Play source; any other store uses the limiter's default.
  return store == quor_core::Store::Google ? limiter.interval_estimate(store_google::kPlaySource)
                                           : limiter.default_interval_estimate();
}

std::expected<CheckEstimate, ApiError> get_check_estimate(
    const Engine& engine, std::string_view project_id,
    const std::optional<std::vector<std::string>>& markets, bool force) {
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  const std::optional<std::vector<std::string>> codes = normalized_markets(markets);
  // The tally and pairs are filled by reference inside the transaction and read after it returns.
  EstimateTally tally;
  PairsEstimate pairs;
  // The project, its plan and every stored page it looks at come from one
  // read transaction, so the counts agree with each other.
  const auto [project, planned] =
      TRY(read_db(engine.db(),
                  [&](storage::Connection& conn)
                      -> std::expected<std::pair<storage::repos::Project, std::size_t>, ApiError> {
                    storage::repos::Project read =
                        TRY(from_storage(storage::repos::get_project(conn, id)));
                    // A bad market list ends the estimate here with its error, before any pair is
                    // counted.
                    const auto plan = TRY(checks::plan_rank_check(conn, read, codes));
                    pairs = TRY(estimate_pairs(engine, conn, tally, read.store, plan, force,
                                               detail_cache_share(engine, read.store)));
                    return std::pair{std::move(read), plan.size()};
                  }));
  const bool play = project.store == quor_core::Store::Google;

  CheckEstimate estimate{.project_id = project.id,
                         .phrases = clamped_count(static_cast<double>(planned)),
                         .cached = clamped_count(static_cast<double>(pairs.cached)),
                         .requests = clamped_count(std::round(pairs.requests)),
                         .eta_seconds = 0,
                         .cache_hit_pct = std::nullopt};
  const std::chrono::duration<double> pause = estimate_request_interval(engine, project.store);
  // Uses the clamped request count; e.g. 13 requests at 2.5 s is 32.5, rounded up to 33 seconds.
  estimate.eta_seconds = clamped_count(std::ceil(estimate.requests * pause.count()));
  // Only Google Play with details assumed gets a share, which also keeps the divisor above zero;
  // otherwise it stays null.
  if (play && tally.assumed_details > 0) {
    estimate.cache_hit_pct = static_cast<float>(1 - tally.needed_details / tally.assumed_details);
  }
  return estimate;
}

}  // namespace engine::views
