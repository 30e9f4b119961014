#include "engine/scheduler/daily_digest.h"

#include <optional>
#include <vector>

#include "engine/alerts/delivery.h"
#include "engine/alerts/digest.h"
#include "engine/base/db_call.h"
#include "engine/views/rank_alerts.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/repos/projects.h"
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
  const auto rows = TRY(views::collect_rank_alert_rows(engine));
  const std::vector<AlertLine> lines = alerts::digest_lines(rows, projects, *mark);
  auto sent = alerts::send_alert_summary(engine, kDailyDigestTitle, lines);
  TRY(store_mark(engine, now));
  return sent;
}

}  // namespace engine::scheduler
