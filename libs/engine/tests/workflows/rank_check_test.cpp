/*
 * Runs the rank check workflow end to end against a fake search server whose scripted replies are
 * used in order, one per request. Each test adds a project with markets and keywords, may seed
 * earlier pages with store_page, runs a check, then reads the check log, today's stored pages,
 * rank alerts, delivered alerts, engine events and the project's last check time. LogHook lets a
 * test act on the thread at the moment a given log message is written, which is how runs are
 * stopped partway. The last test calls check_phrase_rank directly for a Google Play phrase to show
 * one page fetched once, then reused.
 */
#include "engine/workflows/rank_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/checks/rank_check_phrase.h"
#include "engine/views/board.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "quor-core/log.h"
#include "storage/repos/jobs.h"
#include "storage/repos/settings.h"

namespace engine::workflows {
namespace {

using namespace std::chrono_literals;
using checks::check_phrase_rank;
using checks::CheckStats;
using quor_core::AlertDigest;
using storage::testing::field;
using storage::testing::LogCapture;
using testing::kAppStoreSearchPath;
using testing::LogRow;
using testing::page_ranking;
using testing::search_answer;

// The fixture's search path as a std::string, used both to route replies and to count search
// requests.
const std::string kSearchPath(kAppStoreSearchPath);

// A successful JSON search reply whose results place the app at `rank`; an empty rank gives a page
// where the app is not ranked.
fakes::Reply ranked_page(std::optional<int> rank) {
  return {200, search_answer(page_ranking(rank)), {{"Content-Type", "application/json"}}};
}

// Calls `on_message` on the thread that logs a record with that message,
// for as long as it lives.
class LogHook {
 public:
  // The message is moved into the observer and compared exactly with each record's message, so
  // only records with that exact text call on_message.
  LogHook(std::string message, std::function<void()> on_message) {
    quor_core::log::set_observer(
        [message = std::move(message), on_message](const quor_core::log::Record& record) {
          if (record.message == message) on_message();
        });
  }
  // Clears the observer, so nothing is called once the hook's scope ends.
  ~LogHook() { quor_core::log::set_observer(nullptr); }
};

using RankCheckTest = testing::RankCheckTest;

TEST_F(RankCheckTest, CheckRunFillsPagesLogMetricsAlertsAndTheBoard) {
  // Three phrases over two markets; photo editor has an earlier page ranking it 8.
  const auto project = add_project({"us", "de"});
  const auto photo =
      add_keyword(project, "photo editor", {{"us", "photo editor"}, {"de", "fotoeditor"}});
  const auto collage = add_keyword(project, "collage", {{"us", "collage"}});
  store_page("us", "photo editor", 1, 8);
  // Used in search order: collage gets rank 5, photo editor rank 2, and the German phrase a page
  // without the app.
  server.on("GET", kSearchPath, {ranked_page(5), ranked_page(2), ranked_page(std::nullopt)});
  // Empties the event queue so that run_events sees only this run's events.
  drain_events();

  ASSERT_TRUE(check(project));

  const auto searches = requests_to(kSearchPath);
  ASSERT_EQ(searches.size(), 3u);  // the US pages of the day serve the German density
  EXPECT_EQ(searches[1].query, "clientApplication=Software&media=software&term=photo+editor");
  EXPECT_EQ(searches[1].header("X-Apple-Store-Front"), "143441-1,29");
  // The log follows search order: US phrases first, here collage before photo editor, then DE.
  EXPECT_EQ(check_log(), (std::vector<LogRow>{{"us", "collage", "fetched", std::nullopt},
                                              {"us", "photo editor", "fetched", std::nullopt},
                                              {"de", "fotoeditor", "fetched", std::nullopt}}));
  for (const auto& [country, phrase] : {std::pair{"us", "collage"}, std::pair{"us", "photo editor"},
                                        std::pair{"de", "fotoeditor"}}) {
    const auto page = todays_page(country, phrase);
    EXPECT_TRUE(page.volume && page.difficulty) << phrase;
  }

  const auto events = run_events();
  // Each step shows phrases done out of three and the next phrase under its upper-cased market; a
  // calibration step comes before the final 3/3.
  EXPECT_EQ(events.progress, (std::vector<std::string>{
                                 "0/3 US \u00b7 collage", "1/3 US \u00b7 photo editor",
                                 "2/3 DE \u00b7 fotoeditor", "3/3 Calibrating difficulty", "3/3"}));
  // The one alert is photo editor moving from 8 to 2 in the US, into the top 3; collage had no
  // earlier page to compare with.
  ASSERT_EQ(events.alerts.size(), 1u);
  EXPECT_EQ(events.alerts[0]["kind"], "entered_top3");
  EXPECT_EQ(host_->shown.size(), 1u);
  ASSERT_EQ(sent_->calls().size(), 1u);
  EXPECT_EQ(sent_->calls()[0].title, kInstantAlertsTitle);
  EXPECT_EQ(sent_->calls()[0].lines, (std::vector<AlertLine>{{"Pix", "photo editor", "us", 8, 2}}));
  // The run stamps the project's last check time with the fake clock's current time.
  EXPECT_EQ(last_checked(project), clock_->now());

  const auto board = views::get_board(*engine_, std::to_string(project));
  ASSERT_TRUE(board) << board.error().message;
  const auto& rows = board->sections.at(0).rows;
  ASSERT_EQ(rows.size(), 2u);
  // Photo editor's row comes first here, with its US rank of 2 and a DE cell checked but unranked.
  EXPECT_EQ(rows[0].keyword_id, photo);
  EXPECT_EQ(rows[0].cells.at("us").rank, 2u);
  EXPECT_TRUE(rows[0].cells.at("de").checked);
  EXPECT_EQ(rows[0].cells.at("de").rank, std::nullopt);
  EXPECT_EQ(rows[1].keyword_id, collage);
  EXPECT_EQ(rows[1].cells.at("us").rank, 5u);
  EXPECT_TRUE(rows[1].cells.at("us").estimate.volume.has_value());
}

TEST_F(RankCheckTest, AnUnforcedRunUsesTodaysPagesAndAForcedOneSearchesAgain) {
  const auto project = add_project({"us"});
  add_keyword(project, "photo editor", {{"us", "photo editor"}});
  // The two unforced runs use only the first reply; the forced run gets the second, rank 2.
  server.on("GET", kSearchPath, {ranked_page(4), ranked_page(2)});

  ASSERT_TRUE(check(project));
  ASSERT_TRUE(check(project));
  // The second unforced run reused today's page, which the log shows as cached.
  EXPECT_EQ(requests_to(kSearchPath).size(), 1u);
  ASSERT_TRUE(check(api::CheckRun{.project_id = std::to_string(project), .force = true}));
  EXPECT_EQ(requests_to(kSearchPath).size(), 2u);
  EXPECT_EQ(check_log(), (std::vector<LogRow>{{"us", "photo editor", "fetched", std::nullopt},
                                              {"us", "photo editor", "cached", std::nullopt},
                                              {"us", "photo editor", "fetched", std::nullopt}}));
  // The forced search replaces today's page rather than adding one: its results are from the
  // rank-2 reply and there is still one snapshot row.
  EXPECT_EQ(todays_page("us", "photo editor").result_ids, page_ranking(2));
  EXPECT_EQ(count("serp_snapshots"), 1);
}

TEST_F(RankCheckTest, ThrottlingIsWaitedOutUntilThePausesRunOutThenWhatWasCheckedIsMerged) {
  const auto project = add_project({"us"});
  add_keyword(project, "alpha", {{"us", "alpha"}});
  add_keyword(project, "beta", {{"us", "beta"}});
  store_page("us", "alpha", 1, 20);
  // Alpha gets a 429, then rank 3; every later request, all of them beta's, is answered 429.
  server.on("GET", kSearchPath, {{429}, ranked_page(3), {429}});

  const auto run = check(project);

  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, ErrorCode::RateLimited);
  // Worked count: 2 for alpha, plus beta's first try and six more after each pause, gives 9.
  EXPECT_EQ(requests_to(kSearchPath).size(), 9u);  // alpha twice, beta past the six pauses
  const auto log = check_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (LogRow{"us", "alpha", "fetched", std::nullopt}));
  // Beta's row records the rate limit with the same message the run returns.
  EXPECT_EQ(log[1].outcome, "rate_limited");
  EXPECT_EQ(log[1].error, run.error().message);
  // Alpha's result is merged into today's page although the run as a whole failed.
  EXPECT_TRUE(todays_page("us", "alpha").volume.has_value());
  EXPECT_EQ(count("rank_alerts"), 0);
  EXPECT_EQ(last_checked(project), std::nullopt);
}

TEST_F(RankCheckTest, AStoppedRunKeepsWhatItCheckedAndMergesItOnlyWhenStoppedInsideAPhrase) {
  struct Case {
    std::string stop_on;  // the log message during which the job is stopped
    std::vector<std::string> outcomes;
    bool merged;
  };
  // Stopping on the throttling message lands while b is being searched, so b is logged as failed
  // and a is merged; stopping once a is checked ends the run before b, and a stays unmerged.
  const std::vector<Case> cases = {
      {"remote is throttling", {"fetched", "failed"}, true},
      {"phrase checked", {"fetched"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_on);
    const auto project = add_project({"us"});
    // Prefixing phrases with the case's message keeps one case's phrases and pages apart from the
    // other's.
    const std::string first = c.stop_on + " a";
    add_keyword(project, "a", {{"us", first}});
    add_keyword(project, "b", {{"us", c.stop_on + " b"}});
    store_page("us", first, 1, 20);
    // A's search ranks it 3; b's is throttled, which writes the throttling message.
    server.on("GET", kSearchPath, {ranked_page(3), {429}});
    // A fresh stop source each case, since the previous case has already requested a stop.
    stop_ = std::stop_source();

    std::expected<void, ApiError> run;
    {
      // The hook lives only for the run, so the observer is cleared before the assertions log
      // anything.
      const LogHook hook(c.stop_on, [this] { stop_.request_stop(); });
      run = check(project);
    }

    EXPECT_EQ(run, std::unexpected(ApiError(ErrorCode::Cancelled, "stopped")));
    const auto log = check_log();
    std::vector<std::string> outcomes;
    for (const LogRow& row : log) outcomes.push_back(row.outcome);
    EXPECT_EQ(outcomes, c.outcomes);
    // Only the case stopped inside b's search writes a second row, whose error is the stop.
    if (c.outcomes.size() == 2) {
      EXPECT_EQ(log.back().error, "stopped");
    }
    EXPECT_EQ(todays_page("us", first).volume.has_value(), c.merged);
    EXPECT_EQ(count("rank_alerts"), 0);
    EXPECT_EQ(last_checked(project), std::nullopt);
    // Removing the project keeps this case's rows out of the next case.
    remove_project(project);
  }
}

TEST_F(RankCheckTest,
       AFailingPhraseIsLoggedAndOnlyARunWithoutSuccessFailsAndKeepsTheLastCheckTime) {
  const auto some = add_project({"us"});
  for (const char* phrase : {"alpha", "beta", "gamma"}) add_keyword(some, phrase, {{"us", phrase}});
  // Beta's 404 is logged as failed, yet the run succeeds because alpha and gamma were fetched.
  server.on("GET", kSearchPath, {ranked_page(1), {404}, ranked_page(1)});
  ASSERT_TRUE(check(some));
  EXPECT_EQ(check_log(), (std::vector<LogRow>{{"us", "alpha", "fetched", std::nullopt},
                                              {"us", "beta", "failed", "not found: beta"},
                                              {"us", "gamma", "fetched", std::nullopt}}));
  remove_project(some);

  const auto none = add_project({"us"});
  add_keyword(none, "delta", {{"us", "delta"}});
  server.on("GET", kSearchPath, {{404}});
  drain_events();
  // With its only phrase failing, the run returns that phrase's error and keeps the last check
  // time unset.
  EXPECT_EQ(check(none), std::unexpected(ApiError(ErrorCode::NotFound, "not found: delta")));
  EXPECT_EQ(check_log(), (std::vector<LogRow>{{"us", "delta", "failed", "not found: delta"}}));
  EXPECT_EQ(last_checked(none), std::nullopt);
  // The page still hears that the project changed once the run ended: the
  // last event names it, after the run's progress.
  const std::vector<EngineEvent> events = drain_events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), EngineEvent(StateChanged{std::vector{std::to_string(none)}}));
  EXPECT_TRUE(std::ranges::any_of(
      events, [](const EngineEvent& e) { return std::holds_alternative<JobProgress>(e); }));
}

TEST_F(RankCheckTest, CheckRunMarketsAreReadInLowerCase) {
  const auto project = add_project({"us", "de"});
  add_keyword(project, "alpha", {{"us", "alpha"}});
  add_keyword(project, "beta", {{"de", "beta"}});
  server.on("GET", kSearchPath, {ranked_page(1)});

  // "DE" is stored in the job payload as "de", and only the keyword with a de phrase is checked.
  ASSERT_TRUE(check(api::CheckRun{.project_id = std::to_string(project),
                                  .markets = std::vector<std::string>{"DE"}}));

  {
    auto lock = engine_->db().lock().value();
    const auto job = storage::testing::ok(storage::repos::list_recent_jobs(*lock)).at(0);
    EXPECT_NE(job.payload.value().find(R"("markets":["de"])"), std::string::npos);
  }
  EXPECT_EQ(check_log(), (std::vector<LogRow>{{"de", "beta", "fetched", std::nullopt}}));
}

TEST_F(RankCheckTest, APhraseCheckedAfterMidnightIsComparedWithTheDayBefore) {
  reopen(1.0);
  clock_->advance(1h + 46min + 10s);  // 23:59:30 UTC
  const auto project = add_project({"us"});
  add_keyword(project, "alpha", {{"us", "alpha"}});
  // Two earlier pages: one stored at 1 ranking 20, one at 0 ranking 8. Once the run passes
  // midnight, the page stored at 0 is the day before, so the alert reads 8 to 2, not 20 to 2.
  store_page("us", "alpha", 1, 20);
  store_page("us", "alpha", 0, 8);
  // The one-minute pause after the throttled search ends after midnight.
  server.on("GET", kSearchPath, {{429}, ranked_page(2)});

  // Forced, so the page already stored for the day is not reused.
  ASSERT_TRUE(check(api::CheckRun{.project_id = std::to_string(project), .force = true}));

  ASSERT_EQ(sent_->calls().size(), 1u);
  EXPECT_EQ(sent_->calls()[0].lines, (std::vector<AlertLine>{{"Pix", "alpha", "us", 8, 2}}));
  EXPECT_EQ(todays_page("us", "alpha").result_ids, page_ranking(2));
}

TEST_F(RankCheckTest, NewAlertsAreDeliveredAtOnceOnlyWithTheInstantDigest) {
  struct Case {
    AlertDigest digest;
    std::expected<void, ApiError> answer;
    std::size_t deliveries;
    bool warned;
  };
  // Instant sends at once; Daily stores the alert and sends nothing; a failed Instant delivery is
  // still tried once and logged as a warning.
  const std::vector<Case> cases = {
      {AlertDigest::Instant, {}, 1, false},
      {AlertDigest::Daily, {}, 0, false},
      {AlertDigest::Instant, std::unexpected(ApiError(ErrorCode::DeliveryFailed, "Slack: gone")), 1,
       true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    storage::repos::StoredAlertChannels channels;
    channels.digest = c.digest;
    ASSERT_TRUE(storage::repos::write_alert_channels(engine_->db(), *clock_, channels));
    // Forgets earlier cases' deliveries and sets what this case's delivery answers.
    sent_->forget_calls();
    sent_->answer_with(c.answer);
    const auto project = add_project({"us"});
    // A different phrase each case, so earlier cases' pages play no part.
    const std::string phrase = "phrase " + std::to_string(i);
    add_keyword(project, phrase, {{"us", phrase}});
    // An earlier page at rank 8 and a reply at rank 2 raise exactly one alert in each case.
    store_page("us", phrase, 1, 8);
    server.on("GET", kSearchPath, {ranked_page(2)});

    LogCapture log;
    ASSERT_TRUE(check(project));

    EXPECT_EQ(sent_->calls().size(), c.deliveries);
    const auto warnings = log.with_message("rank alert delivery failed");
    ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      // The warning is written under the delivery target, with the delivery error as a field.
      EXPECT_EQ(warnings[0].target, "engine::workflows::delivery");
      EXPECT_EQ(field(warnings[0], "error"), "Slack: gone");
    }
    // The alert is stored in every case, whatever became of its delivery.
    EXPECT_EQ(count("rank_alerts"), 1);
    remove_project(project);
  }
}

TEST_F(RankCheckTest, AGooglePlayPageIsStoredThenCompletedAndServesTheRestOfTheDay) {
  using store_google::testing::App;
  App app{"com.pix", "Photo Editor Pro"};
  app.rating_count = 1200;
  app.installs = 50'000;
  // The search page lists the app; the details page supplies its rating count and installs.
  server.on("GET", "/play/store/search",
            {{200, store_google::testing::search_page({{std::nullopt, {app}}})}});
  server.on("GET", std::string(testing::kPlayDetailsPath),
            {{200, store_google::testing::details_page(app)}});
  testing::FakeJob job;
  const std::int64_t notify[] = {7};

  // Not forced and nothing stored yet, so this fetches the search page and then the details, and
  // stores a snapshot with a volume.
  const auto fresh = check_phrase_rank(*engine_, job, quor_core::Store::Google, "us",
                                       "photo editor", false, notify);
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_FALSE(fresh->cached);
  EXPECT_EQ(fresh->stats, (CheckStats{1, 1, 0, 0}));
  EXPECT_EQ(fresh->snapshot.result_ids, std::vector<std::string>{"com.pix"});
  EXPECT_TRUE(fresh->snapshot.volume.has_value());

  // Same phrase, same day, not forced: served from the stored snapshot with empty stats.
  const auto cached = check_phrase_rank(*engine_, job, quor_core::Store::Google, "us",
                                        "photo editor", false, notify);
  ASSERT_TRUE(cached) << cached.error().message;
  EXPECT_TRUE(cached->cached);
  EXPECT_EQ(cached->stats, CheckStats{});
  EXPECT_EQ(cached->snapshot.id, fresh->snapshot.id);
  // Both requests came from the first call, one for the search page and one for the details page.
  EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace engine::workflows
