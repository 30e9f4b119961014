// The analytics view on a manual clock: its states, the two windows that
// end on the newest imported day, the breakdowns and when it asks to be
// refreshed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/views/store_analytics.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"
#include "storage/repos/store_analytics.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using namespace std::chrono;
using views::AnalyticsState;

// The engine's clock stands at 2023-11-14T22:13:20Z.
class AnalyticsViewTest : public testing::EngineTest {
 protected:
  // Each call bumps made_, so names, store app ids and console refs stay distinct. With account
  // set, it first inserts a console account for the same store and links it. Returns 0 when the
  // insert fails, after EXPECT_TRUE has reported it.
  std::int64_t project(quor_core::Store store, repos::ProjectKind kind, bool account) {
    auto lock = engine_->db().lock();
    const std::string n = std::to_string(++made_);
    repos::NewProject project(store, kind, "App " + n, "us");
    project = project.with_store_app_id("app-" + n);
    if (account) {
      const auto inserted = repos::insert_console_account(
          **lock, store, {"Account", "console.ref-" + n}, clock_->now());
      EXPECT_TRUE(inserted);
      if (inserted) project.console_account_id = inserted->id;
    }
    const auto inserted = repos::insert_project(**lock, project, clock_->now());
    EXPECT_TRUE(inserted);
    return inserted ? inserted->id : 0;
  }

  // An own Apple app linked to a console account, the setup the data checks build on.
  std::int64_t apple_app() {
    return project(quor_core::Store::Apple, repos::ProjectKind::Mine, true);
  }

  void add(std::int64_t id, std::vector<repos::AnalyticsRow> rows) {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::add_analytics_rows(**lock, id, rows));
  }

  // Writes the project's sync record: its state text, optional message and sync time, which the
  // view turns into state, staleness, message and updatedAt.
  void synced(std::int64_t id, std::string state, quor_core::TimePoint at,
              std::optional<std::string> message = std::nullopt) {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::save_analytics_sync(**lock, id, {state, message, {}, at}));
  }

  // A failed build is reported and replaced by a default StoreAnalytics, so the checks that follow
  // fail instead of reading an empty expected.
  views::StoreAnalytics view(std::int64_t id, std::uint32_t days) {
    auto built = views::build_store_analytics(*engine_, std::to_string(id), days);
    EXPECT_TRUE(built) << (built ? "" : built.error().message);
    return built ? *built : views::StoreAnalytics{};
  }

  int made_ = 0;
};

// Field order is day, source, country, impressions, page views, downloads.
repos::AnalyticsRow analytics_row(year_month_day day, std::string source, std::string country,
                                  std::uint64_t impressions, std::uint64_t page_views,
                                  std::uint64_t downloads) {
  return {day, std::move(source), std::move(country), impressions, page_views, downloads};
}

TEST_F(AnalyticsViewTest, SaysWhatKeepsItFromShowingData) {
  const auto competitor =
      view(project(quor_core::Store::Apple, repos::ProjectKind::Competitor, true), 7);
  // A competitor is refused even though it has a console account.
  EXPECT_EQ(competitor.state, AnalyticsState::Disconnected);
  EXPECT_FALSE(competitor.connected);
  EXPECT_EQ(competitor.message, "Store analytics are only available for your own apps.");
  const auto loose = view(project(quor_core::Store::Apple, repos::ProjectKind::Mine, false), 7);
  EXPECT_EQ(loose.message, "Connect the developer console account that owns this app.");
  // impressions_available stays true for an Apple app even without a linked account.
  EXPECT_TRUE(loose.impressions_available);

  // A Play app without its reports bucket, whatever it synced before.
  const std::int64_t play = project(quor_core::Store::Google, repos::ProjectKind::Mine, true);
  // The earlier ok sync does not count here: the state is NeedsSetup, not stale, and there is no
  // updatedAt.
  synced(play, "ok", clock_->now() - hours(24));
  const auto setup = view(play, 7);
  EXPECT_EQ(setup.state, AnalyticsState::NeedsSetup);
  EXPECT_TRUE(setup.connected);
  EXPECT_FALSE(setup.stale);
  EXPECT_FALSE(setup.updated_at);
  EXPECT_FALSE(setup.sources_available);
  EXPECT_EQ(setup.message,
            "Add the Cloud Storage bucket of your Play Console reports (Download reports \u203a "
            "Copy Cloud Storage URI).");

  // Never synced: NotLoaded, counted as stale, with no daily rows and zero totals.
  const auto never = view(apple_app(), 7);
  EXPECT_EQ(never.state, AnalyticsState::NotLoaded);
  EXPECT_TRUE(never.stale);
  EXPECT_TRUE(never.daily.empty());
  EXPECT_EQ(never.totals.downloads, 0u);

  // 0 and 181 sit just outside the 1 to 180 range; both are refused with the days error.
  for (const std::uint32_t days : {0u, 181u}) {
    const auto refused = views::build_store_analytics(*engine_, "1", days);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), ApiError::invalid_input("days must be between 1 and 180"));
  }
}

TEST_F(AnalyticsViewTest, IsStaleFromTwelveHoursOnAndTellsTheSyncState) {
  // 43,199 s is one second under twelve hours and 43,200 s is exactly twelve, the first stale
  // value. A sync 60 s in the future is not stale. State text is matched case-sensitively, so "OK"
  // shows as Error. The message is passed through in every case.
  const struct {
    std::string state;
    seconds ago;
    AnalyticsState shown;
    bool stale;
  } kCases[] = {
      {"ok", seconds(43'199), AnalyticsState::Ready, false},
      {"ok", seconds(43'200), AnalyticsState::Ready, true},
      {"pending", seconds(-60), AnalyticsState::Pending, false},
      {"requested", seconds(0), AnalyticsState::Requested, false},
      {"OK", seconds(0), AnalyticsState::Error, false},
  };
  const std::int64_t id = apple_app();
  for (const auto& c : kCases) {
    synced(id, c.state, clock_->now() - c.ago, "note");
    const auto shown = view(id, 30);
    EXPECT_EQ(shown.state, c.shown) << c.state;
    EXPECT_EQ(shown.stale, c.stale) << c.ago.count();
    EXPECT_EQ(shown.message, "note");
  }
  // With no message the JSON carries message null, and updatedAt is the sync time one hour back,
  // 21:13:20Z.
  synced(id, "ok", clock_->now() - hours(1));
  const nlohmann::ordered_json value = views::to_value(view(id, 30));
  EXPECT_EQ(value["state"], "ready");
  EXPECT_EQ(value["updatedAt"], "2023-11-14T21:13:20Z");
  EXPECT_EQ(value["projectId"], std::to_string(id));
  EXPECT_EQ(value["provider"], "App Store Connect");
  EXPECT_EQ(value["message"], nullptr);
}

TEST_F(AnalyticsViewTest, WindowsEndOnTheNewestImportedDay) {
  const std::int64_t id = apple_app();
  synced(id, "ok", clock_->now());
  // The clock is on 14 November but the newest row is from the 11th, so the 7-day window is 5 to
  // 11 November and the previous window is the seven days before it.
  add(id, {
              // The current window: 5 to 11 November (the newest day is 3 days old).
              analytics_row(2023y / 11 / 11, "search", "us", 100, 10, 5),
              analytics_row(2023y / 11 / 11, "browse", "us", 300, 5, 5),
              analytics_row(2023y / 11 / 9, "all", "de", 0, 4, 9),
              analytics_row(2023y / 11 / 5, "other", "", 7, 1, 1),
              // The previous window: 29 October to 4 November.
              analytics_row(2023y / 11 / 4, "search", "us", 50, 20, 2),
              analytics_row(2023y / 10 / 29, "search", "gb", 1, 1, 1),
              // Before both.
              analytics_row(2023y / 10 / 28, "search", "us", 1000, 1000, 1000),
          });
  const auto shown = view(id, 7);
  ASSERT_EQ(shown.daily.size(), 7u);
  EXPECT_EQ(shown.daily.front().day, "2023-11-05");
  EXPECT_EQ(shown.daily.back().day, "2023-11-11");
  EXPECT_EQ(shown.daily[1].downloads, 0u);  // a day without rows
  EXPECT_EQ(shown.daily[6].impressions, 400u);
  // Totals over the window: impressions 100+300+0+7 = 407, page views 10+5+4+1 = 20, downloads
  // 5+5+9+1 = 20.
  EXPECT_EQ(shown.totals.impressions, 407u);
  EXPECT_EQ(shown.totals.page_views, 20u);
  EXPECT_EQ(shown.totals.downloads, 20u);
  EXPECT_EQ(shown.totals.conversion_pct, 100);  // capped
  EXPECT_EQ(shown.previous.downloads, 3u);
  // Conversion is downloads over page views as a percentage to one decimal: the previous window
  // has 3 downloads over 21 page views, giving 14.3, and us below has 10 over 15, giving 66.7.
  EXPECT_EQ(shown.previous.conversion_pct, 14.3);

  // "all" has no source; equal downloads go by impressions.
  ASSERT_EQ(shown.sources.size(), 3u);
  // browse and search both have 5 downloads; browse's 300 impressions put it ahead of search's
  // 100.
  EXPECT_EQ(shown.sources[0].source, "browse");
  EXPECT_EQ(shown.sources[1].source, "search");
  EXPECT_EQ(shown.sources[2].source, "other");
  // Rows without a country are in no country.
  ASSERT_EQ(shown.countries.size(), 2u);
  // us has 10 downloads and de has 9; the row with an empty country is left out.
  EXPECT_EQ(shown.countries[0].country, "us");
  EXPECT_EQ(shown.countries[0].conversion_pct, 66.7);
  EXPECT_EQ(shown.countries[1].country, "de");
}

TEST_F(AnalyticsViewTest, ShowsTheTenCountriesWithMostDownloadsTiesInCodeOrder) {
  const std::int64_t id = apple_app();
  std::vector<repos::AnalyticsRow> rows;
  // zz gets 9 downloads and the other eleven codes 1 each, all on the 14th.
  for (const char* code :
       {"zz", "aa", "fr", "de", "us", "gb", "jp", "kr", "br", "mx", "se", "it"}) {
    rows.push_back(
        analytics_row(2023y / 11 / 14, "search", code, 0, 10, std::string(code) == "zz" ? 9 : 1));
  }
  add(id, rows);
  const auto shown = view(id, 7);
  // zz leads; the ten-entry cap keeps nine of the eleven tied codes, alphabetically aa through mx,
  // and drops se and us.
  ASSERT_EQ(shown.countries.size(), 10u);
  EXPECT_EQ(shown.countries[0].country, "zz");
  EXPECT_EQ(shown.countries[1].country, "aa");
  EXPECT_EQ(shown.countries[2].country, "br");
  EXPECT_EQ(shown.countries[9].country, "mx");
}

}  // namespace
}  // namespace engine
