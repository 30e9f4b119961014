/*
 * Turns a check's counters into the check log row and the two application log events.
 * write_check_log stamps the row with the engine clock and turns a storage failure into a warning.
 * log_phrase_checked and log_check_finished each pass three identifying fields to log_requests,
 * which appends the request total, the cache hits and, when any detail was needed, the hit rate.
 */
#include "engine/checks/rank_check_log.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "engine/base/db_call.h"
#include "quor-core/log.h"
#include "quor-core/vocab.h"

namespace engine::checks {
namespace {

namespace log = quor_core::log;

constexpr std::string_view kTarget = "engine::workflows::check";

// Details served from the caches, of all the details the cards needed.
std::optional<double> hit_rate(const CheckStats& stats) {
  // Cache hits count as needed details alongside fetches, so 3 fetches and 1 hit give a rate of 1
  // / 4 = 0.25.
  const double needed = static_cast<double>(stats.detail_fetches) + stats.cache_hits;
  // With no details needed the rate is absent rather than a division by zero, and log_requests
  // then leaves out the hit_rate field.
  if (needed == 0) return std::nullopt;
  return stats.cache_hits / needed;
}

// An info event of three leading fields and the request counts of `stats`.
void log_requests(std::string_view message, log::Field first, log::Field second, log::Field third,
                  const CheckStats& stats) {
  // Requests are searches plus detail fetches, added in 64 bits; a cache hit made no request, so
  // it is reported on its own.
  const std::uint64_t requests = std::uint64_t{stats.searches} + stats.detail_fetches;
  log::Field requests_field{"requests", std::to_string(requests)};
  log::Field hits_field{"cache_hits", std::to_string(stats.cache_hits)};
  if (const auto rate = hit_rate(stats)) {
    log::info(
        kTarget, message,
        {first, second, third, requests_field, hits_field, {"hit_rate", fmt::format("{}", *rate)}});
  } else {
    log::info(kTarget, message, {first, second, third, requests_field, hits_field});
  }
}

std::string store_name(quor_core::Store store) {
  return std::string(quor_core::store_display_name(store));
}

}  // namespace

void write_check_log(const Engine& engine, const storage::repos::CheckLogEntry& entry) {
  const auto now = engine.clock().now();
  const auto written = with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::insert_check_log(conn, entry, now);
  });
  // A successful insert's result is not used; only the failure path is acted on.
  if (!written) log::warn(kTarget, "check log write failed", {{"error", written.error().message}});
}

void log_phrase_checked(const storage::repos::SerpSnapshot& page, const CheckStats& stats) {
  log_requests("phrase checked", {"store", store_name(page.store)}, {"country", page.country},
               {"phrase", page.phrase}, stats);
}

void log_check_finished(const storage::repos::Project& project, std::uint32_t phrases,
                        const CheckStats& totals) {
  log_requests("check run finished", {"project", std::to_string(project.id)},
               {"store", store_name(project.store)}, {"phrases", std::to_string(phrases)}, totals);
}

}  // namespace engine::checks
