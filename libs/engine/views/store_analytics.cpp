/*
 * Builds the store analytics view of one project from rows already imported, without any network
 * call. build_store_analytics first checks the day count, the project's console link and, for
 * Google, a reports bucket, and answers early with a fixed Disconnected or NeedsSetup record when
 * one is missing. Otherwise it reads the sync state and the imported rows in one read_db call,
 * then slices them into the current window and the equally long period before it. From these it
 * sums totals, fills a daily series, groups sources and countries, and ranks tracked keywords from
 * the board. The pointers in Rows point into the rows vector read there, so that vector must
 * outlive them.
 */
#include "engine/views/store_analytics.h"

#include <algorithm>
#include <map>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/json_writers.h"
#include "engine/core/db_reads.h"
#include "engine/views/board.h"
#include "quor-core/try.h"
#include "storage/day.h"
#include "storage/repos/store_analytics.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using namespace std::chrono;
using Rows = std::vector<const repos::AnalyticsRow*>;

constexpr std::size_t kTopCountries = 10;
constexpr std::size_t kTopKeywords = 10;

// A missing sync row means NotLoaded; any state text other than the three known ones reads as
// Error.
AnalyticsState parse_analytics_state(const std::optional<repos::AnalyticsSync>& sync) {
  if (!sync) return AnalyticsState::NotLoaded;
  if (sync->state == "requested") return AnalyticsState::Requested;
  if (sync->state == "pending") return AnalyticsState::Pending;
  if (sync->state == "ok") return AnalyticsState::Ready;
  return AnalyticsState::Error;
}

// downloads / page views as a percentage with one decimal, at most 100.
double conversion_pct(std::uint64_t page_views, std::uint64_t downloads) {
  // Zero page views give 0 instead of dividing by zero. The ratio is capped at 1, so 150 downloads
  // on 100 views gives 100, and 1 download on 3 views gives 33.3.
  if (page_views == 0) return 0;
  return one_decimal(
      std::min(1.0, static_cast<double>(downloads) / static_cast<double>(page_views)) * 100);
}

// Picks rows from the half-open range from first up to but not including end, so callers pass the
// day after their last day to include it. Each pointer refers into `rows`.
Rows rows_between(const std::vector<repos::AnalyticsRow>& rows, sys_days first, sys_days end) {
  Rows picked;
  for (const repos::AnalyticsRow& row : rows) {
    if (sys_days(row.day) >= first && sys_days(row.day) < end) picked.push_back(&row);
  }
  return picked;
}

AnalyticsTotals sum_analytics_totals(const Rows& rows) {
  AnalyticsTotals totals;
  for (const repos::AnalyticsRow* row : rows) {
    totals.impressions += row->impressions;
    totals.page_views += row->page_views;
    totals.downloads += row->downloads;
  }
  totals.conversion_pct = conversion_pct(totals.page_views, totals.downloads);
  return totals;
}

// Makes one entry per day from first to last inclusive, with zeros where no row exists, so 7 days
// give 7 entries and rows of several sources on one day are added together. Each row's index is
// its day minus first, so every row must fall within first..last; the caller ensures this by
// passing only the current window.
std::vector<AnalyticsDay> build_analytics_daily(const Rows& rows, sys_days first, sys_days last) {
  std::vector<AnalyticsDay> daily;
  for (sys_days day = first; day <= last; day += days(1)) {
    daily.push_back({storage::format_day(year_month_day(day)), 0, 0, 0});
  }
  for (const repos::AnalyticsRow* row : rows) {
    AnalyticsDay& entry = daily[static_cast<std::size_t>((sys_days(row->day) - first).count())];
    entry.impressions += row->impressions;
    entry.page_views += row->page_views;
    entry.downloads += row->downloads;
  }
  return daily;
}

// Before sorting, sources follow the order of kAnalyticsSourceIds. A source with no rows is left
// out, while one whose rows sum to zero stays. Rows whose source is not in that list are not
// counted under any source.
std::vector<AnalyticsSource> build_analytics_sources(const Rows& rows) {
  std::vector<AnalyticsSource> sources;
  for (const std::string_view id : api::kAnalyticsSourceIds) {
    AnalyticsSource source{id, 0, 0};
    bool any = false;
    for (const repos::AnalyticsRow* row : rows) {
      if (row->source != id) continue;
      any = true;
      source.impressions += row->impressions;
      source.downloads += row->downloads;
    }
    if (any) sources.push_back(source);
  }
  // Stable: equal sources keep the declared order.
  std::ranges::stable_sort(sources, [](const AnalyticsSource& a, const AnalyticsSource& b) {
    // Sorts in descending order by downloads, then by impressions: 50 downloads come before 40,
    // and a tie on downloads goes to the source with more impressions.
    return std::tie(a.downloads, a.impressions) > std::tie(b.downloads, b.impressions);
  });
  return sources;
}

std::vector<AnalyticsCountry> build_analytics_countries(const Rows& rows) {
  std::map<std::string, AnalyticsCountry, std::less<>> groups;  // by code, in byte order
  for (const repos::AnalyticsRow* row : rows) {
    // Only two-character country values are grouped; others, such as an empty code, are left out
    // of the country list but still count in the totals.
    if (row->country.size() != 2) continue;
    AnalyticsCountry& group = groups[row->country];
    group.country = row->country;
    group.page_views += row->page_views;
    group.downloads += row->downloads;
  }
  std::vector<AnalyticsCountry> countries;
  for (auto& [code, group] : groups) {
    group.conversion_pct = conversion_pct(group.page_views, group.downloads);
    countries.push_back(std::move(group));
  }
  std::ranges::stable_sort(countries, [](const AnalyticsCountry& a, const AnalyticsCountry& b) {
    return std::tie(a.downloads, a.page_views) > std::tie(b.downloads, b.page_views);
  });
  // Every country is sorted before the cut, so the ten kept are the ten with the most downloads;
  // ties keep the byte order of the codes from the map.
  if (countries.size() > kTopCountries) countries.resize(kTopCountries);
  return countries;
}

// The rank `days` points back in the history, else its oldest.
std::optional<std::uint32_t> rank_then(const std::vector<Point>& history, std::uint32_t days) {
  if (history.empty()) return std::nullopt;
  const std::size_t n = history.size();
  // Counts back from the last point: with 10 points and days 7, index 2 is taken, the point 7
  // steps before the last one. With 5 points, the first point stands in.
  return n > days ? history[n - days - 1].rank : history.front().rank;
}

// Read after the database lock is released; a board that cannot be built
// only leaves the phrases out.
std::vector<AnalyticsKeyword> build_analytics_keywords(const Engine& engine,
                                                       std::int64_t project_id,
                                                       std::uint32_t days) {
  // get_board does its own database read, so this runs after the earlier read_db call has
  // returned; any board error yields an empty keyword list.
  const auto board = get_board(engine, std::to_string(project_id));
  if (!board) return {};
  struct Candidate {
    AnalyticsKeyword keyword;
    double weight = 0;
  };
  std::vector<Candidate> candidates;
  double total = 0;
  for (const BoardSection& section : board->sections) {
    if (section.id == SectionId::Hidden) continue;
    for (const BoardRow& row : section.rows) {
      const auto cell = row.cells.find(board->project.main_market);
      // Only rows that have a rank in the project's main market are counted, and rows of the
      // Hidden section were skipped above.
      if (cell == row.cells.end() || !cell->second.rank) continue;
      const std::uint32_t rank = *cell->second.rank;
      // The weight is the reciprocal of the rank, with rank 0 treated as 1. Ranks 1, 2 and 4 weigh
      // 1, 0.5 and 0.25 out of a total of 1.75, giving shares of 57.1, 28.6 and 14.3 percent.
      const double weight = 1.0 / std::max<std::uint32_t>(rank, 1);
      total += weight;
      candidates.push_back({{.keyword_id = std::to_string(row.keyword_id),
                             .label = row.label,
                             .rank_now = rank,
                             .rank_then = rank_then(cell->second.history, days),
                             .search_share_pct = 0},
                            weight});
    }
  }
  for (Candidate& c : candidates) {
    // Shares are taken of the total over all candidates before the top-ten cut, so the shares kept
    // can add up to less than 100.
    c.keyword.search_share_pct = total > 0 ? one_decimal(c.weight / total * 100) : 0;
  }
  std::ranges::stable_sort(
      candidates, [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
  std::vector<AnalyticsKeyword> keywords;
  for (Candidate& c : candidates) {
    if (keywords.size() == kTopKeywords) break;
    keywords.push_back(std::move(c.keyword));
  }
  return keywords;
}

// A project needs a console account, a store app id and kind Mine; if any of them is missing, the
// caller returns the Disconnected record.
bool eligible(const repos::Project& project) {
  return project.console_account_id.has_value() && project.store_app_id.has_value() &&
         project.kind == repos::ProjectKind::Mine;
}

// The record's fixed part: everything zero and empty.
StoreAnalytics analytics_provider_view(const repos::Project& project, std::uint32_t days,
                                       AnalyticsState state, std::optional<std::string> message) {
  // Only Apple reports impressions and sources, so those flags follow the store; any store other
  // than Apple is labelled Google Play Console.
  const bool apple = project.store == quor_core::Store::Apple;
  StoreAnalytics view;
  view.project_id = project.id;
  view.connected = eligible(project);
  view.state = state;
  view.provider = apple ? "App Store Connect" : "Google Play Console";
  view.days = days;
  view.impressions_available = apple;
  view.sources_available = apple;
  view.message = std::move(message);
  return view;
}

}  // namespace

bool sync_is_stale(quor_core::TimePoint now, quor_core::TimePoint synced_at) {
  // The age is truncated to whole seconds, so a sync exactly 12 hours old is stale and one
  // 11:59:59.9 old is not; a negative age stays fresh.
  return duration_cast<seconds>(now - synced_at) >= kAnalyticsFreshFor;
}

std::expected<StoreAnalytics, ApiError> build_store_analytics(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::uint32_t days) {
  if (days == 0 || days > kMaxAnalyticsDays) {
    return std::unexpected(ApiError::invalid_input("days must be between 1 and 180"));
  }
  const repos::Project project = TRY(load_project_arg(engine, project_id));
  if (!eligible(project)) {
    return analytics_provider_view(project, days, AnalyticsState::Disconnected,
                                   project.kind == repos::ProjectKind::Mine
                                       ? "Connect the developer console account that owns this app."
                                       : "Store analytics are only available for your own apps.");
  }
  // The bucket check runs only for Google projects. A failing load ends the call, and an absent
  // bucket gives the NeedsSetup record.
  if (project.store == quor_core::Store::Google &&
      !TRY(load_reports_bucket(engine, project.console_account_id))) {
    return analytics_provider_view(project, days, AnalyticsState::NeedsSetup,
                                   "Add the Cloud Storage bucket of your Play Console reports "
                                   "(Download reports \u203a Copy Cloud Storage URI).");
  }
  const sys_days today{quor_core::utc_day(engine.clock().now())};
  struct Imported {
    std::optional<repos::AnalyticsSync> sync;
    std::vector<repos::AnalyticsRow> rows;
  };
  const auto [sync, rows] =
      TRY(read_db(engine.db(), [&](storage::Connection& conn) -> std::expected<Imported, ApiError> {
        auto sync = TRY(from_storage(repos::get_analytics_sync(conn, project.id)));
        // Reads back 2 * days + 7 days so that both windows still fit when the newest import lags
        // a few days behind today; for days 30 that is 67 days. rows.back() is later taken as the
        // newest day, so the rows are used in the order this read returns them.
        auto rows = TRY(from_storage(repos::analytics_rows_between(
            conn, project.id, storage::days_before(today, 2 * days + 7), year_month_day(today))));
        return Imported{std::move(sync), std::move(rows)};
      }));

  StoreAnalytics view = analytics_provider_view(project, days, parse_analytics_state(sync), {});
  // The window ends on the newest day imported: reports arrive days late.
  const sys_days last = rows.empty() ? today : sys_days(rows.back().day);
  // With days 7 and the newest row on the 20th, the current window covers the 14th to the 20th and
  // the previous one the 7th to the 13th.
  const sys_days first = last - std::chrono::days(days - 1);
  const Rows current = rows_between(rows, first, last + std::chrono::days(1));
  const Rows previous = rows_between(rows, first - std::chrono::days(days), first);
  // A project with no sync row at all counts as stale.
  view.stale = !sync || sync_is_stale(engine.clock().now(), sync->synced_at);
  view.totals = sum_analytics_totals(current);
  view.previous = sum_analytics_totals(previous);
  // With no rows, the daily series stays empty rather than filled with zero days, and the keyword
  // board read is skipped as well.
  if (!rows.empty()) view.daily = build_analytics_daily(current, first, last);
  view.sources = build_analytics_sources(current);
  view.countries = build_analytics_countries(current);
  if (!rows.empty()) view.keywords = build_analytics_keywords(engine, project.id, days);
  if (sync) {
    // The message and update time are set only when a sync row exists; otherwise they keep the
    // empty values from analytics_provider_view.
    view.message = sync->message;
    view.updated_at = sync->synced_at;
  }
  return view;
}

}  // namespace engine::views
