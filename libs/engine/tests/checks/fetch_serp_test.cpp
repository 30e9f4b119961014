/*
 * Tests fetch_serp. It takes a search page that has already been read, fills its Google Play cards
 * from the details pages on the fake store server, stores the completed page, and emits
 * StateChanged for the given projects. The cases cover throttled details requests retried after
 * the FakeJob's pauses, App Store pages stored unchanged without any request, and a Play page of
 * an unknown market kept unstored with a warning. They also cover a stop before the start, during
 * a pause or during a request, which ends as Cancelled, and throttling that goes on until the run
 * ends RateLimited.
 */
#include "engine/checks/fetch_serp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "libs/engine/tests/store_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "quor-core/time.h"
#include "storage/repos/snapshots.h"

namespace engine::checks {
namespace {

using namespace std::chrono_literals;
using quor_core::Store;
using storage::repos::SerpSnapshot;
using storage::testing::field;
using storage::testing::LogCapture;
using testing::app_card;
using testing::FakeJob;
using testing::kPlayDetailsPath;

class FetchSerpTest : public testing::StoreEngineTest {
 protected:
  // Today's page of one card, as the search left it.
  SerpSnapshot page(Store store, std::string country, std::string id) const {
    // A page of one card for "photo editor", dated today by the fixture's clock.
    SerpSnapshot p;
    p.store = store;
    p.country = std::move(country);
    p.phrase = "photo editor";
    p.checked_at = clock_->now();
    p.day = quor_core::utc_day(p.checked_at);
    p.result_ids = {id};
    p.top = {app_card(store, id)};
    return p;
  }

  // The details page sets developer and installs, which the tests read back from the stored card.
  std::string details_page(const std::string& package) const {
    store_google::testing::App app{package, "Photo Editor Pro"};
    app.developer = "Pix";
    app.installs = 6'000'000;
    app.rating_count = 12'000;
    return store_google::testing::details_page(app);
  }

  std::int64_t stored_rows() {
    auto lock = engine_->db().lock();
    // Counts rows while holding the engine's database lock.
    return storage::testing::query_int(**lock, "SELECT count(*) FROM serp_snapshots");
  }

  // These project ids are passed to fetch_serp and come back in the StateChanged event.
  const std::vector<std::int64_t> projects_ = {4, 9};
  FakeJob job_;
};

TEST_F(FetchSerpTest, ThrottledDetailsAreWaitedOutAndTheCompletedPageIsStoredOnce) {
  // Two 429 replies come before the 200. The job pauses 1 minute and then 2 minutes, and its
  // streak returns to 0 after the success.
  server.on("GET", std::string(kPlayDetailsPath), {{429}, {429}, {200, details_page("com.pix")}});
  auto fetched = fetch_serp(*engine_, job_, page(Store::Google, "us", "com.pix"), projects_);
  ASSERT_TRUE(fetched) << fetched.error().message;
  EXPECT_EQ(job_.pauses(), (std::vector<std::chrono::minutes>{1min, 2min}));
  EXPECT_EQ(job_.streak(), 0u);
  EXPECT_EQ(requests_to(kPlayDetailsPath).size(), 3u);
  EXPECT_EQ(fetched->stats, (CheckStats{0, 1, 0, 0}));
  const SerpSnapshot& stored = fetched->snapshot;
  EXPECT_GT(stored.id, 0);
  EXPECT_EQ(stored.top.at(0).developer, "Pix");
  EXPECT_EQ(stored.top.at(0).installs, 6'000'000u);
  // A completed Play page gets volume and difficulty on save.
  EXPECT_TRUE(stored.volume.has_value());
  EXPECT_TRUE(stored.difficulty.has_value());
  EXPECT_EQ(stored_rows(), 1);
  EXPECT_EQ(drain_events(), (std::vector<EngineEvent>{StateChanged::of_projects(projects_)}));
}

TEST_F(FetchSerpTest, AnAppStorePageIsStoredAgainAsItIs) {
  const SerpSnapshot apple = page(Store::Apple, "de", "123");
  auto fetched = fetch_serp(*engine_, job_, apple, projects_);
  ASSERT_TRUE(fetched) << fetched.error().message;
  EXPECT_EQ(fetched->stats, CheckStats{});
  EXPECT_EQ(fetched->snapshot.top, apple.top);
  EXPECT_EQ(fetched->snapshot.volume, std::nullopt);
  EXPECT_EQ(stored_rows(), 1);
  // An App Store page needs no details, so the server sees no request.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(drain_events(), (std::vector<EngineEvent>{StateChanged::of_projects(projects_)}));
}

TEST_F(FetchSerpTest, APlayPageOutsideThePlayMarketsKeepsItsRanks) {
  LogCapture log;
  const SerpSnapshot china = page(Store::Google, "cn", "com.pix");
  auto fetched = fetch_serp(*engine_, job_, china, projects_);
  ASSERT_TRUE(fetched) << fetched.error().message;
  EXPECT_EQ(fetched->stats, CheckStats{});
  // An id of 0 means the page was not stored; the cards come back unchanged, and one warning
  // records the phrase and the market error.
  EXPECT_EQ(fetched->snapshot.id, 0);
  EXPECT_EQ(fetched->snapshot.top, china.top);
  const auto warnings = log.with_message("details incomplete; ranks kept");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].target, "engine::workflows::check");
  EXPECT_EQ(field(warnings[0], "phrase"), "photo editor");
  EXPECT_EQ(field(warnings[0], "error"), "unknown market \"cn\"");
  EXPECT_EQ(stored_rows(), 0);
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(FetchSerpTest, AStoppedJobEndsAsCancelledWithNothingStored) {
  struct Case {
    const char* name;
    // The cases use captureless lambdas, which convert to this function pointer.
    void (*arrange)(FakeJob&, fakes::FakeServer&);
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"before the start", [](FakeJob& job, fakes::FakeServer&) { job.cancel(); }, 0},
      {"during a pause",
       [](FakeJob& job, fakes::FakeServer& server) {
         // One 429 leads to a pause, and the stop comes during that pause, so exactly one details
         // request is made.
         server.on("GET", std::string(kPlayDetailsPath), {{429}});
         job.stop_during_next_pause();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJob job;
    // The server is shared across cases, so requests are counted from this point on.
    const std::size_t before = requests_to(kPlayDetailsPath).size();
    c.arrange(job, server);
    auto fetched = fetch_serp(*engine_, job, page(Store::Google, "us", "com.pix"), projects_);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), ApiError(ErrorCode::Cancelled, "stopped"));
    EXPECT_EQ(requests_to(kPlayDetailsPath).size() - before, c.requests);
  }
  EXPECT_EQ(stored_rows(), 0);
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(FetchSerpTest, AStopDuringADetailsRequestIsACancellationNotAStoreFailure) {
  // The 200 reply is delayed by 60 seconds, which leaves time for the stopper thread to cancel
  // while the request is still open.
  server.on("GET", std::string(kPlayDetailsPath), {{200, details_page("com.pix"), {}, 60s}});
  // The jthread requests its own stop when it is destroyed, which ends this loop if no request
  // ever shows up.
  std::jthread stopper([this](std::stop_token own) {
    while (!own.stop_requested() && requests_to(kPlayDetailsPath).empty()) {
      std::this_thread::yield();
    }
    job_.cancel();
  });
  auto fetched = fetch_serp(*engine_, job_, page(Store::Google, "us", "com.pix"), projects_);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error(), ApiError(ErrorCode::Cancelled, "stopped"));
  EXPECT_EQ(stored_rows(), 0);
}

TEST_F(FetchSerpTest, AStoreThatKeepsThrottlingEndsTheJobsPatience) {
  server.on("GET", std::string(kPlayDetailsPath), {{429}});
  auto fetched = fetch_serp(*engine_, job_, page(Store::Google, "us", "com.pix"), projects_);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().code, ErrorCode::RateLimited);
  // Six pauses follow six 429 replies, and the seventh 429 ends the run with RateLimited, making
  // seven requests in all.
  EXPECT_EQ(job_.pauses().size(), 6u);
  EXPECT_EQ(requests_to(kPlayDetailsPath).size(), 7u);
  EXPECT_EQ(stored_rows(), 0);
}

}  // namespace
}  // namespace engine::checks
