/*
 * Turns rank observations into alerts that are stored, notified and published. raise_rank_alerts
 * reads the alert settings, then reads the project's terms and keyword labels once. For each
 * observation it ranks the store app on the previous and current pages, classifies the move and
 * matches a term. It then inserts the row, and only when the insert returns one does it build,
 * notify and publish the event. rank_alert_kind adds the only_top filter to crossing_or_move,
 * which picks one kind by a fixed priority.
 */
#include "engine/alerts/raise_rank_alerts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/text/ascii.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/repos/keywords.h"
#include "storage/repos/rank_alerts.h"
#include "storage/repos/terms.h"

namespace engine::alerts {
namespace {

namespace repos = storage::repos;
using Rank = std::optional<std::uint32_t>;

// An absent rank is outside every top, so a move from unranked to #2 counts as entering the top 3.
bool in_top(Rank rank, std::uint32_t n) {
  return rank && *rank <= n;
}

// Subtracts the smaller value from the larger, so the unsigned result never wraps: distance(2, 7)
// is 5.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
  return a > b ? a - b : b - a;
}

// The first matching check wins, in this order: entering the top 3, entering or leaving the top
// 10, leaving the top 3, then a plain move. With both crossings on, #12 to #2 is EnteredTop3 and
// #2 to #15 is LeftTop10. A plain move needs both ranks, and a smaller number is the better place,
// so #8 to #5 under threshold 3 is Up.
std::optional<RankAlertKind> crossing_or_move(Rank from, Rank to,
                                              const settings::AlertSettings& settings) {
  if (settings.cross_top3 && in_top(to, 3) && !in_top(from, 3)) return RankAlertKind::EnteredTop3;
  if (settings.cross_top10) {
    if (in_top(to, 10) && !in_top(from, 10)) return RankAlertKind::EnteredTop10;
    if (in_top(from, 10) && !in_top(to, 10)) return RankAlertKind::LeftTop10;
  }
  if (settings.cross_top3 && in_top(from, 3) && !in_top(to, 3)) return RankAlertKind::LeftTop3;
  // The max makes a threshold of 0 act as 1, so an unchanged rank raises nothing.
  if (from && to && distance(*from, *to) >= std::max<std::uint32_t>(settings.threshold, 1)) {
    return *to < *from ? RankAlertKind::Up : RankAlertKind::Down;
  }
  return std::nullopt;
}

// Crossings get a fixed sentence. Up and Down fall through to a place count that reads an absent
// rank as 0, so Up from #9 to #4 reads "Up 5 places".
std::string headline(RankAlertKind kind, Rank from, Rank to) {
  switch (kind) {
    case RankAlertKind::EnteredTop3:
      return "Entered the top 3";
    case RankAlertKind::LeftTop3:
      return "Left the top 3";
    case RankAlertKind::EnteredTop10:
      return "Entered the top 10";
    case RankAlertKind::LeftTop10:
      return "Left the top 10";
    case RankAlertKind::Up:
    case RankAlertKind::Down:
      break;
  }
  return fmt::format("{} {} places", kind == RankAlertKind::Up ? "Up" : "Down",
                     distance(from.value_or(0), to.value_or(0)));
}

// What the alerts of one call look up: the terms in query order (keyword
// id, then country), hidden keywords' included, and the keyword labels.
struct ProjectTerms {
  std::vector<repos::Term> terms;
  std::unordered_map<std::int64_t, std::string> labels;
};

// Both reads share one with_db call, which turns the first storage error that TRY returns into an
// ApiError. emplace keeps the first label if a keyword id repeats.
std::expected<ProjectTerms, ApiError> read_project_terms(const Engine& engine,
                                                         std::int64_t project_id) {
  return with_db(
      engine.db(),
      [&](storage::Connection& conn) -> std::expected<ProjectTerms, storage::StorageError> {
        ProjectTerms found;
        found.terms = TRY(repos::list_project_terms(conn, project_id));
        for (repos::Keyword& keyword : TRY(repos::list_keywords(conn, project_id))) {
          found.labels.emplace(keyword.id, std::move(keyword.label));
        }
        return found;
      });
}

// The country must match exactly and the phrase ignoring ASCII case. The returned pointer is valid
// only while `terms` lives.
const repos::Term* find_term(const std::vector<repos::Term>& terms, std::string_view country,
                             std::string_view phrase) {
  const auto term = std::find_if(terms.begin(), terms.end(), [&](const repos::Term& t) {
    return t.country == country && quor_core::equals_ignoring_ascii_case(t.phrase, phrase);
  });
  return term == terms.end() ? nullptr : &*term;
}

std::expected<std::optional<repos::RankAlertRow>, ApiError> store_alert(
    const Engine& engine, const repos::NewRankAlert& alert) {
  return with_db(engine.db(),
                 [&](storage::Connection& conn) { return repos::insert_rank_alert(conn, alert); });
}

// Ranks come from the stored row, while country and phrase come from the observation. A keyword
// with no label leaves the keyword and the title's second part empty. A move from #12 to #2 in
// "us" gives the body "Entered the top 3: #12 → #2 in US".
RankAlertEvent alert_event(const repos::Project& project, const repos::RankAlertRow& row,
                           const RankObservation& seen, RankAlertKind kind,
                           const ProjectTerms& terms, bool os_notification) {
  const auto label = terms.labels.find(row.keyword_id);
  RankAlertEvent event;
  event.project_id = std::to_string(project.id);
  event.keyword = label == terms.labels.end() ? std::string() : label->second;
  event.market = seen.country;
  event.from = row.from_rank;
  event.to = row.to_rank;
  event.alert_id = std::to_string(row.id);
  event.project_name = project.name;
  event.phrase = seen.phrase;
  event.kind = kind;
  event.title = fmt::format("{} \u00b7 {}", project.name, event.keyword);
  event.body = fmt::format("{}: {} \u2192 {} in {}", headline(kind, row.from_rank, row.to_rank),
                           rank_text(row.from_rank), rank_text(row.to_rank),
                           quor_core::ascii_upper(seen.country));
  event.os_notification = os_notification;
  event.at = quor_core::rfc3339_seconds(row.created_at);
  return event;
}

// The OS notification, when wanted, goes out before the event. The event's JSON form is built once
// and shared by pointer.
void announce(const Engine& engine, const RankAlertEvent& event) {
  if (event.os_notification) engine.host().notify(event.title, event.body);
  engine.events().send(RankAlert{std::make_shared<const nlohmann::json>(to_value(event))});
}

}  // namespace

std::string rank_text(std::optional<std::uint32_t> rank) {
  return rank ? fmt::format("#{}", *rank) : std::string("unranked");
}

std::optional<std::uint32_t> rank_of(const repos::SerpSnapshot& page, std::string_view app_id) {
  const auto found = std::find(page.result_ids.begin(), page.result_ids.end(), app_id);
  if (found == page.result_ids.end()) return std::nullopt;
  return static_cast<std::uint32_t>(found - page.result_ids.begin() + 1);
}

// Neither end of the move may lie outside the top only_top. With only_top 10, #40 to #25 raises
// nothing even past the threshold, while #40 to #9 keeps its kind.
std::optional<RankAlertKind> rank_alert_kind(Rank from, Rank to,
                                             const settings::AlertSettings& settings) {
  const auto kind = crossing_or_move(from, to, settings);
  if (!kind || !(in_top(from, settings.only_top) || in_top(to, settings.only_top))) {
    return std::nullopt;
  }
  return kind;
}

std::expected<std::vector<RankAlertEvent>, ApiError> raise_rank_alerts(
    const Engine& engine, const repos::Project& project,
    std::span<const RankObservation> observations) {
  // Settings are read before the store-app check, so a failed settings read fails the call for any
  // project.
  const settings::AlertSettings settings = TRY(settings::load_app_settings(engine.db())).alerts;
  if (!project.store_app_id || !settings.enabled) return {};
  const ProjectTerms terms = TRY(read_project_terms(engine, project.id));
  const quor_core::TimePoint now = engine.clock().now();
  std::vector<RankAlertEvent> raised;
  for (const RankObservation& seen : observations) {
    // A first-ever search has nothing to compare with, so it raises nothing.
    if (!seen.previous) continue;
    const Rank from = rank_of(*seen.previous, *project.store_app_id);
    const Rank to = rank_of(seen.current, *project.store_app_id);
    const auto kind = rank_alert_kind(from, to, settings);
    if (!kind) continue;
    const repos::Term* term = find_term(terms.terms, seen.country, seen.phrase);
    if (term == nullptr) continue;
    // Every alert of one call is stamped with the same `now`, and its day is the current page's
    // day.
    const auto row = TRY(store_alert(engine, {.project_id = project.id,
                                              .keyword_id = term->keyword_id,
                                              .country = seen.country,
                                              .phrase = seen.phrase,
                                              .day = seen.current.day,
                                              .from_rank = from,
                                              .to_rank = to,
                                              .created_at = now}));
    // No row came back, so there is no event, no notification and no entry in the result.
    if (!row) continue;
    RankAlertEvent event =
        alert_event(project, *row, seen, *kind, terms, settings.os_notifications);
    announce(engine, event);
    raised.push_back(std::move(event));
  }
  return raised;
}

}  // namespace engine::alerts
