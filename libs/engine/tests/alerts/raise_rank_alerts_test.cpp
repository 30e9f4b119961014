/*
 * Tests how rank moves are classified and then turned into stored, announced alerts. The table
 * test feeds rank_alert_kind pairs of old and new ranks under varied AlertSettings. The fixture
 * tests build RankObservation values from page snapshots for today and yesterday and pass them,
 * with a freshly loaded project, to raise_rank_alerts. They then check the returned events, the
 * emitted event payloads, the notifications the host showed and the rows in the rank_alerts table.
 */
#include "engine/alerts/raise_rank_alerts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/db_reads.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "quor-core/time.h"

namespace engine::alerts {
namespace {

using Rank = std::optional<std::uint32_t>;
using K = RankAlertKind;
using settings::AlertSettings;
using storage::repos::SerpSnapshot;
using testing::kAppId;
using testing::page_ranking;

// With settings left as constructed, 8→2 and unranked→3 both count as entering the top 3, and 2→12
// is reported as leaving the top 10 rather than the top 3. A 5-place drop (20→25) alerts while a
// 4-place drop does not, a move far down the list such as 150→120 is ignored, and falling out from
// #30 is neither a crossing nor a move.
TEST(RankAlertKindTest, CrossingsComeFirstThenMovesOfAtLeastTheThreshold) {
  AlertSettings only_top3;
  only_top3.cross_top10 = false;
  AlertSettings threshold_zero;
  threshold_zero.threshold = 0;
  AlertSettings only_top_zero;
  only_top_zero.only_top = 0;
  struct Case {
    Rank from;
    Rank to;
    AlertSettings settings;
    std::optional<K> kind;
  };
  // The last four rows each change one setting. Without top-10 crossings, a fall from #2 to
  // unranked is reported as leaving the top 3. A zero threshold turns a one-place gain into Up but
  // still ignores no change. An only_top of zero silences even a top-3 entry.
  const std::vector<Case> cases = {
      {8, 2, {}, K::EnteredTop3},
      {std::nullopt, 3, {}, K::EnteredTop3},
      {15, 7, {}, K::EnteredTop10},
      {2, 5, {}, K::LeftTop3},
      {2, 12, {}, K::LeftTop10},
      {9, std::nullopt, {}, K::LeftTop10},
      {40, 33, {}, K::Up},
      {20, 25, {}, K::Down},
      {20, 24, {}, std::nullopt},
      {150, 120, {}, std::nullopt},
      {30, std::nullopt, {}, std::nullopt},
      {2, std::nullopt, only_top3, K::LeftTop3},
      {12, 11, threshold_zero, K::Up},
      {12, 12, threshold_zero, std::nullopt},
      {8, 2, only_top_zero, std::nullopt},
  };
  for (const Case& c : cases) {
    // An unranked side prints as 0 in the failure message.
    EXPECT_EQ(rank_alert_kind(c.from, c.to, c.settings), c.kind)
        << c.from.value_or(0) << " -> " << c.to.value_or(0);
  }
}

class RaiseRankAlertsTest : public testing::RankCheckTest {
 protected:
  // Builds the stored search page for a phrase days_back days before the fixture clock's now, with
  // page_ranking placing the app at rank, or nowhere when rank is empty.
  SerpSnapshot page(const std::string& country, const std::string& phrase, int days_back,
                    std::optional<int> rank) const {
    SerpSnapshot p;
    p.country = country;
    p.phrase = phrase;
    p.day = quor_core::utc_day(clock_->now() - std::chrono::days(days_back));
    p.result_ids = page_ranking(rank);
    return p;
  }

  // Pairs today's page with yesterday's as the previous search; searched_before false leaves
  // previous empty, as for a phrase never searched before.
  RankObservation seen(const std::string& country, const std::string& phrase,
                       std::optional<int> before, std::optional<int> now,
                       bool searched_before = true) const {
    std::optional<SerpSnapshot> previous;
    if (searched_before) previous = page(country, phrase, 1, before);
    return {country, phrase, page(country, phrase, 0, now), previous};
  }

  // Reloads the project from the database on each call; value() throws if it is absent.
  storage::repos::Project project(std::int64_t id) { return load_project(*engine_, id).value(); }
};

TEST_F(RaiseRankAlertsTest, NotableMovesAreStoredOncePerKeywordMarketAndDayAndAnnounced) {
  const auto id = add_project({"us", "de"});
  const auto photo = add_keyword(id, "photo", {{"us", "photo editor"}, {"de", "fotoeditor"}});
  add_keyword(id, "editor", {{"us", "PHOTO EDITOR"}});
  add_keyword(id, "cafe", {{"us", "café"}});
  // Only the first and last observations produce alerts. "CAFÉ" raises nothing despite its 20→2
  // jump, and "new phrase" has no earlier search. The DE move from #20 to #12 stays outside the
  // top 10, so it is an 8-place Up.
  const std::vector<RankObservation> observations = {
      seen("us", "Photo Editor", std::nullopt, 3),
      seen("us", "CAFÉ", 20, 2),
      seen("us", "new phrase", std::nullopt, 1, false),
      seen("de", "fotoeditor", 20, 12),
  };
  // Clears events queued during setup so that run_events below sees only the alert events.
  drain_events();

  const auto raised = raise_rank_alerts(*engine_, project(id), observations);
  ASSERT_TRUE(raised) << raised.error().message;
  ASSERT_EQ(raised->size(), 2u);
  const RankAlertEvent& entered = raised->at(0);
  EXPECT_EQ(entered.keyword, "photo");
  EXPECT_EQ(entered.market, "us");
  EXPECT_EQ(entered.phrase, "Photo Editor");
  EXPECT_EQ(entered.kind, K::EnteredTop3);
  EXPECT_EQ(entered.from, std::nullopt);
  EXPECT_EQ(entered.to, 3u);
  // The title joins the project name and the keyword. The body names the move and the ranks, with
  // unranked spelled out, and gives the market in capitals.
  EXPECT_EQ(entered.title, "Pix \u00b7 photo");
  EXPECT_EQ(entered.body, "Entered the top 3: unranked \u2192 #3 in US");
  EXPECT_TRUE(entered.os_notification);
  EXPECT_EQ(raised->at(1).body, "Up 8 places: #20 \u2192 #12 in DE");

  const nlohmann::json payload = to_value(entered);
  EXPECT_EQ(payload["projectId"], std::to_string(id));
  EXPECT_EQ(payload["alertId"], entered.alert_id);
  EXPECT_EQ(payload["projectName"], "Pix");
  EXPECT_EQ(payload["kind"], "entered_top3");
  // An unranked starting point leaves out the from key rather than writing null.
  EXPECT_FALSE(payload.contains("from"));
  EXPECT_EQ(payload["to"], 3);
  EXPECT_EQ(payload["at"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(run_events().alerts, (std::vector<nlohmann::json>{payload, to_value(raised->at(1))}));
  // Both alerts reach the host as shown notifications, each as a title and body pair.
  ASSERT_EQ(host_->shown.size(), 2u);
  EXPECT_EQ(host_->shown[0], std::make_pair(entered.title, entered.body));
  {
    // The block ends the database lock before raise_rank_alerts is called again.
    auto lock = engine_->db().lock().value();
    EXPECT_EQ(
        storage::testing::query_int(
            *lock, "SELECT count(*) FROM rank_alerts WHERE keyword_id = " + std::to_string(photo)),
        2);
  }

  // Later the same day the app moved again: the day's alerts stand.
  const std::vector<RankObservation> again = {seen("us", "photo editor", std::nullopt, 1)};
  // Unranked→#1 would otherwise enter the top 3, but the keyword already has its US alert for
  // today, so nothing new is stored, returned or emitted.
  EXPECT_EQ(raise_rank_alerts(*engine_, project(id), again)->size(), 0u);
  EXPECT_EQ(count("rank_alerts"), 2);
  EXPECT_TRUE(run_events().alerts.empty());
}

TEST_F(RaiseRankAlertsTest, NothingIsRaisedWhenAlertsAreOffOrTheProjectHasNoApp) {
  const auto id = add_project({"us"});
  add_keyword(id, "photo", {{"us", "photo editor"}});
  const std::vector<RankObservation> observations = {seen("us", "photo editor", 9, 1)};

  // Without a store app id the project is skipped, even though 9→1 enters the top 3.
  auto brainstorm = project(id);
  brainstorm.store_app_id.reset();
  EXPECT_EQ(raise_rank_alerts(*engine_, brainstorm, observations)->size(), 0u);

  // Saves alert settings with enabled false and every other option on, so only the switch accounts
  // for the silence.
  ASSERT_TRUE(settings::settings_save(engine_->db(),
                                      {{"alerts",
                                        {{"enabled", false},
                                         {"threshold", 5},
                                         {"osNotifications", true},
                                         {"onlyTop", 100},
                                         {"crossTop3", true},
                                         {"crossTop10", true}}}},
                                      clock_->now()));
  // Drops events from the settings save so the check at the end sees only what raise_rank_alerts
  // emits.
  drain_events();
  EXPECT_EQ(raise_rank_alerts(*engine_, project(id), observations)->size(), 0u);
  EXPECT_EQ(count("rank_alerts"), 0);
  EXPECT_TRUE(host_->shown.empty());
  EXPECT_TRUE(drain_events().empty());
}

}  // namespace
}  // namespace engine::alerts
