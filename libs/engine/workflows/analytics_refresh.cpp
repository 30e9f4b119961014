/*
 * Pulls store analytics for an own app from its developer console and records a sync state per
 * project. refresh_store_analytics checks the project, takes its analytics turn, reads the stored
 * seen list and hands off to the App Store or the Play path. Each path writes rows and a sync
 * record whose seen list marks imported report instances or settled months, so that later
 * refreshes skip them. A failed run records an "error" sync with the earlier list.
 * connect_reports_bucket stores a Play bucket per console account and clears the project's
 * analytics under the same turn.
 */
#include "engine/workflows/analytics_refresh.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <variant>

#include "console-apple/analytics.h"
#include "console-google/reports.h"
#include "engine/base/args.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/console_clients.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/console_accounts.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/settings.h"
#include "storage/repos/store_analytics.h"
#include "storage/sql.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using namespace std::chrono;
using storage::Connection;
using storage::StorageError;
using Seen = std::vector<std::string>;

// Both stores look back this many days from today's UTC day.
constexpr std::uint32_t kWindowDays = 180;
// Play Console may still rewrite a month's file for a few days after it ends.
constexpr days kPlayMonthSettles{4};

constexpr std::string_view kAscRequestedMessage =
    "App Store Connect is preparing your analytics reports. The first data usually arrives "
    "within 48 hours.";
constexpr std::string_view kAscPendingMessage =
    "App Store Connect has not produced the first report yet. Check back tomorrow.";
// App Store Connect answers 404 for an app's report requests when the key's
// account cannot see the app's analytics: its "resource not found" says
// nothing the user can act on.
constexpr std::string_view kAscNoReportsMessage =
    "App Store Connect has no analytics reports for this app. Check that the API key's account "
    "can see the app's analytics in App Store Connect, then try again.";
constexpr std::string_view kPlayPendingMessage =
    "Play Console has not exported store performance reports for this app yet.";

// Cuts after whole UTF-8 characters, not bytes. Text shorter than count comes back whole.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n)
    quor_core::utf8::next_char(text, pos);
  return std::string(text.substr(0, pos));
}

// Every sync record is stamped with the engine clock's current time.
repos::AnalyticsSync sync_record(const Engine& engine, std::string_view state,
                                 std::optional<std::string_view> message, Seen seen) {
  return {.state = std::string(state),
          .message = message ? std::optional<std::string>(*message) : std::nullopt,
          .seen = std::move(seen),
          .synced_at = engine.clock().now()};
}

std::expected<void, ApiError> save_sync(const Engine& engine, std::int64_t project_id,
                                        std::string_view state,
                                        std::optional<std::string_view> message, Seen seen) {
  const repos::AnalyticsSync sync = sync_record(engine, state, message, std::move(seen));
  return with_db(engine.db(), [&](Connection& conn) {
    return repos::save_analytics_sync(conn, project_id, sync);
  });
}

std::expected<void, ApiError> refresh_app_store(const Engine& engine, const repos::Project& project,
                                                const repos::ConsoleAccountRow& account, Seen seen,
                                                year_month_day today, std::stop_token stop) {
  const year_month_day since{sys_days(today) - days(kWindowDays)};
  const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
  // A set for lookups. The seen vector itself is kept separately so it can be extended.
  const std::set<std::string> already(seen.begin(), seen.end());
  auto fetched =
      console_apple::fetch_asc_analytics(*client, *project.store_app_id, already, since, stop);
  if (!fetched) {
    // NotFound gets its own actionable message. Every other console error goes through the shared
    // mapping.
    if (fetched.error().is<console_apple::AppleConsoleError::NotFound>()) {
      return std::unexpected(ApiError(ErrorCode::NotFound, std::string(kAscNoReportsMessage)));
    }
    return std::unexpected(map_apple_console_error(fetched.error()));
  }
  // Requested and Pending write no rows and leave the seen list as it was.
  if (std::holds_alternative<console_apple::AscAnalyticsOutcome::Requested>(fetched->kind)) {
    return save_sync(engine, project.id, "requested", kAscRequestedMessage, std::move(seen));
  }
  if (std::holds_alternative<console_apple::AscAnalyticsOutcome::Pending>(fetched->kind)) {
    return save_sync(engine, project.id, "pending", kAscPendingMessage, std::move(seen));
  }
  auto& data = std::get<console_apple::AscAnalyticsOutcome::Data>(fetched->kind);
  std::vector<repos::AnalyticsRow> rows;
  rows.reserve(data.rows.size());
  for (const console_apple::AscAnalyticsRow& row : data.rows) {
    // Territories are capped at 64 characters.
    rows.push_back({.day = row.day,
                    .source = std::string(console_apple::to_text(row.source)),
                    .country = first_chars(row.territory, 64),
                    .impressions = row.impressions,
                    .page_views = row.page_views,
                    .downloads = row.downloads});
  }
  // New instance ids are appended after the older ones, so trimming drops the oldest first.
  for (std::string& instance : data.instances) seen.push_back(std::move(instance));
  trim_seen_list(seen);
  // The counts and the ids that keep them from being added again go in
  // together: a failure between the two would count the instances twice
  // on the next refresh.
  const repos::AnalyticsSync sync = sync_record(engine, "ok", std::nullopt, std::move(seen));
  return with_db(engine.db(), [&](Connection& conn) {
    return storage::run_atomic(conn, [&]() -> std::expected<void, StorageError> {
      TRY(repos::add_analytics_rows(conn, project.id, rows));
      return repos::save_analytics_sync(conn, project.id, sync);
    });
  });
}

std::expected<void, ApiError> refresh_google_play(const Engine& engine,
                                                  const repos::Project& project,
                                                  const repos::ConsoleAccountRow& account,
                                                  Seen seen, year_month_day today,
                                                  std::stop_token stop) {
  // The bucket is stored per console account. Without one the refresh stops and asks for it.
  const auto bucket = TRY(load_reports_bucket(engine, account.id));
  if (!bucket)
    return std::unexpected(ApiError::invalid_input("Add the Play Console reports bucket first."));
  const std::string& package = *project.store_app_id;
  const auto client = TRY(engine.console_clients().play_reports(account.keychain_ref));
  const auto google_error = [](const console_google::GoogleConsoleError& error) {
    return std::unexpected(map_google_console_error(error));
  };
  bool found = false;
  // Goes from the newest month back to the oldest in the window.
  for (const year_month month : report_months_back(today)) {
    std::string key = report_month_key(month);
    // A month already in the list was settled and imported earlier. It counts as found and is not
    // downloaded again.
    if (std::ranges::find(seen, key) != seen.end()) {
      found = true;
      continue;
    }
    const year_month_day first = month / 1;
    const year_month_day last = month / std::chrono::last;
    if (!first.ok() || !last.ok()) continue;
    const auto object = console_google::store_performance_object(
        package, static_cast<int>(month.year()), static_cast<unsigned>(month.month()));
    if (!object) return google_error(object.error());
    const auto bytes = console_google::download_play_report(*client, *bucket, *object, stop);
    if (!bytes) return google_error(bytes.error());
    // An empty result means the month has no file yet. That month counts neither as found nor as
    // seen.
    if (!*bytes) continue;
    found = true;
    const auto text = console_google::decode_report_text(**bytes);
    if (!text) return google_error(text.error());
    std::vector<repos::AnalyticsRow> rows;
    for (const console_google::StorePerformanceRow& row :
         console_google::parse_store_performance_csv(*text, first, last)) {
      rows.push_back({.day = row.day,
                      .source = "all",
                      .country = row.country,
                      .impressions = 0,
                      .page_views = row.visitors,
                      .downloads = row.acquisitions});
    }
    // Replaced, never added to: a month read again counts once.
    TRY(with_db(engine.db(), [&](Connection& conn) {
      return repos::replace_analytics_range(conn, project.id, first, last, rows);
    }));
    // A month is marked seen only from the fifth day after it ends. Four days after, it is still
    // downloaded again on the next refresh.
    if (sys_days(today) > sys_days(last) + kPlayMonthSettles) seen.push_back(std::move(key));
  }
  // No month in the window had a file or an earlier import.
  if (!found) {
    return save_sync(engine, project.id, "pending", kPlayPendingMessage, std::move(seen));
  }
  trim_seen_list(seen);
  return save_sync(engine, project.id, "ok", std::nullopt, std::move(seen));
}

}  // namespace

ApiError analytics_not_connected_error() {
  return ApiError(ErrorCode::ConsoleNotConnected,
                  "Connect the developer console account that owns this app to see its store "
                  "analytics.",
                  ErrorAction::ConnectConsole);
}

std::expected<std::int64_t, ApiError> refresh_store_analytics(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::stop_token stop) {
  const repos::Project project = TRY(load_project_arg(engine, project_id));
  // Requires an own app with a console account and a store app id. Any other project gets the
  // not-connected error.
  if (project.kind != repos::ProjectKind::Mine || !project.console_account_id ||
      !project.store_app_id) {
    return std::unexpected(analytics_not_connected_error());
  }
  const repos::ConsoleAccountRow account =
      TRY(require_console_account(engine, project.console_account_id));
  // Taken before the sync record is read: the next refresh starts from
  // what this one recorded.
  const auto turn = engine.analytics_refreshes().take(project.id, stop);
  if (!turn) return std::unexpected(cancelled_error());
  const auto sync = TRY(with_db(
      engine.db(), [&](Connection& conn) { return repos::get_analytics_sync(conn, project.id); }));
  const Seen loaded = sync ? sync->seen : Seen{};
  // The UTC day, as every stored day is.
  const year_month_day today = quor_core::utc_day(engine.clock().now());
  // Any store other than Apple takes the Play path.
  auto refreshed = project.store == quor_core::Store::Apple
                       ? refresh_app_store(engine, project, account, loaded, today, stop)
                       : refresh_google_play(engine, project, account, loaded, today, stop);
  if (!refreshed) {
    // What this run added to the list is dropped with it.
    TRY(save_sync(engine, project.id, "error", refreshed.error().message, loaded));
    return std::unexpected(std::move(refreshed).error());
  }
  return project.id;
}

std::expected<std::int64_t, ApiError> connect_reports_bucket(const Engine& engine,
                                                             std::string_view project_id,
                                                             std::string_view bucket_text,
                                                             std::stop_token stop) {
  const repos::Project project = TRY(load_project_arg(engine, project_id));
  if (project.store != quor_core::Store::Google) {
    return std::unexpected(ApiError::invalid_input("Only Google Play apps use a reports bucket."));
  }
  if (!project.console_account_id) {
    return std::unexpected(
        ApiError(ErrorCode::ConsoleNotConnected,
                 "Connect the Play Console service account that owns this app first.",
                 ErrorAction::ConnectConsole));
  }
  // Anything parse_reports_bucket rejects gets a hint at the expected bucket form.
  const auto bucket = console_google::parse_reports_bucket(bucket_text);
  if (!bucket) {
    return std::unexpected(ApiError::invalid_input(
        "That isn't a Play Console reports bucket (gs://pubsite_prod_rev_\u2026)."));
  }
  // A refresh of the project under way would record months as imported
  // after their rows were dropped here: it ends first.
  const auto turn = engine.analytics_refreshes().take(project.id, stop);
  if (!turn) return std::unexpected(cancelled_error());
  const auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](Connection& conn) {
    // The key comes from the console account alone, so every project of that account shares the
    // bucket.
    return repos::write_setting_text(conn, repos::analytics_bucket_key(*project.console_account_id),
                                     *bucket, now);
  }));
  // Drops the project's stored analytics, so the next refresh imports them from the new bucket.
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::delete_project_analytics(conn, project.id); }));
  return project.id;
}

// Starts at today's month and steps back one month at a time. It stops after the first month whose
// first day is on or before today minus 180 days. From mid-month, 180 days back lands in the sixth
// month before, whose first day is earlier, so seven months are returned.
std::vector<year_month> report_months_back(year_month_day today) {
  const sys_days oldest = sys_days(today) - days(kWindowDays);
  std::vector<year_month> months;
  for (year_month month{today.year(), today.month()};; month -= std::chrono::months(1)) {
    months.push_back(month);
    const year_month_day first = month / 1;
    if (!first.ok() || sys_days(first) <= oldest) break;
  }
  return months;
}

// "m:" followed by the year in four digits and the month in two, so month 3 ends in "03".
std::string report_month_key(year_month month) {
  return fmt::format("m:{:04}{:02}", static_cast<int>(month.year()),
                     static_cast<unsigned>(month.month()));
}

// Keeps only the last kSeenLimit entries, dropping from the front where the oldest were appended.
void trim_seen_list(Seen& seen) {
  if (seen.size() > kSeenLimit) {
    seen.erase(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(kSeenLimit));
  }
}

}  // namespace engine::workflows
