#include "engine/scheduler/daily_digest.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/alerts/delivery.h"
#include "engine/base/db_call.h"
#include "engine/views/rank_alerts.h"
#include "quor-core/try.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using quor_core::TimePoint;

std::expected<void, ApiError> store_mark(const Engine& engine, TimePoint now) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::write_setting_time(conn, repos::kDigestSentAtKey, now, now);
  });
}

std::string project_name(std::span<const repos::Project> projects, std::int64_t id) {
  const auto found =
      std::ranges::find_if(projects, [&](const repos::Project& p) { return p.id == id; });
  return found == projects.end() ? std::string() : found->name;
}

}  // namespace

std::expected<void, ApiError> send_daily_digest(const Engine& engine) {
  const auto channels = TRY(from_storage(repos::read_alert_channels(engine.db())));
  if (channels.digest != quor_core::AlertDigest::Daily) return {};
  if (!channels.slack_ref && !channels.email) return {};

  const TimePoint now = engine.clock().now();
  const auto mark = TRY(with_db(engine.db(), [](storage::Connection& conn) {
    return repos::read_setting_time(conn, repos::kDigestSentAtKey);
  }));
  if (!mark) return store_mark(engine, now);  // the first day only sets the mark
  // Whole seconds, the fraction dropped toward zero; a mark in the future
  // waits until a full period after it.
  if (std::chrono::duration_cast<std::chrono::seconds>(now - *mark) < kDigestPeriod) return {};

  const auto projects = TRY(with_db(engine.db(), repos::list_projects));
  // The user's list, so a "clear" hides alerts here too.
  const auto alerts = TRY(views::collect_rank_alert_rows(engine));
  const std::vector<AlertLine> lines = digest_lines(alerts, projects, *mark);
  auto sent = alerts::send_alert_summary(engine, kDailyDigestTitle, lines);
  TRY(store_mark(engine, now));
  return sent;
}

std::vector<AlertLine> digest_lines(std::span<const repos::RankAlertRow> alerts,
                                    std::span<const repos::Project> projects, TimePoint mark) {
  std::vector<AlertLine> lines;
  for (const repos::RankAlertRow& alert : alerts) {
    if (alert.created_at <= mark) continue;
    lines.push_back({.project = project_name(projects, alert.project_id),
                     .phrase = alert.phrase,
                     .country = alert.country,
                     .from = alert.from_rank,
                     .to = alert.to_rank});
  }
  return lines;
}

}  // namespace engine::scheduler
