/*
 * Tests measuring a list of phrases in one market of a project: each phrase gets its search page,
 * stored today or fetched from the fake App Store server, then the volume and difficulty estimated
 * from that page, its rank there and the highest stored popularity score. The fake server answers
 * the queued replies in request order, so the order of the phrases decides which reply each one
 * gets. A throttled request ends the whole run with an error.
 */
#include "engine/workflows/measure_phrases.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "storage/repos/popularity.h"
#include "storage/repos/projects.h"

namespace engine::workflows {
namespace {

using quor_core::PopularitySource;
using testing::page_ranking;
using testing::search_answer;

const std::string kMeasureSearchPath(testing::kAppStoreSearchPath);

// A successful JSON search reply whose page ranking is built from `rank`.
fakes::Reply measure_page(std::optional<int> rank) {
  return {200, search_answer(page_ranking(rank)), {{"Content-Type", "application/json"}}};
}

class MeasurePhrasesTest : public testing::RankCheckTest {
 protected:
  // Takes the database lock for the read and unwraps both results.
  storage::repos::Project project(std::int64_t id) {
    auto lock = engine_->db().lock().value();
    return storage::repos::get_project(*lock, id).value();
  }

  void add_score(const std::string& phrase, PopularitySource source, std::uint8_t score) {
    const storage::repos::PopularityScore row{
        {quor_core::Store::Apple, "us"}, phrase, source, score, score * 1.0, clock_->now()};
    auto lock = engine_->db().lock().value();
    ASSERT_TRUE(storage::repos::upsert_popularity_scores(*lock, std::span(&row, 1)));
  }

  std::expected<std::vector<ai::prompt::PhraseMetric>, ApiError> measure(
      std::int64_t id, std::vector<std::string> phrases) {
    // The market is always "us" and the last flag always false in these tests.
    return measure_phrases(*engine_, job_, project(id), "us", phrases, false);
  }

  testing::FakeJob job_;
};

TEST_F(MeasurePhrasesTest, EachPhraseGetsItsPagesEstimatesRankAndBestPopularity) {
  const auto id = add_project({"us"});
  store_page("us", "gamma", 0, 5);  // today's page answers without a search
  // Gamma needs no request, so alpha takes the rank-2 page and beta the 404.
  server.on("GET", kMeasureSearchPath, {measure_page(2), {404}});
  add_score("beta", PopularitySource::AppleAds, 40);
  // Two sources for beta: the measurement reports the higher score, 65.
  add_score("beta", PopularitySource::Imported, 65);

  const auto metrics = measure(id, {"alpha", "beta", "gamma"});

  ASSERT_TRUE(metrics) << metrics.error().message;
  ASSERT_EQ(metrics->size(), 3u);
  const storage::repos::SerpSnapshot alpha = todays_page("us", "alpha");
  EXPECT_EQ((*metrics)[0].phrase, "alpha");
  EXPECT_TRUE(alpha.volume.has_value());
  EXPECT_EQ((*metrics)[0].volume, alpha.volume);
  EXPECT_EQ((*metrics)[0].difficulty, alpha.difficulty);
  EXPECT_EQ((*metrics)[0].rank, 2u);
  EXPECT_EQ((*metrics)[0].popularity, std::nullopt);
  // The failed check leaves the phrase with its popularity only.
  EXPECT_EQ((*metrics)[1].phrase, "beta");
  EXPECT_EQ((*metrics)[1].popularity, 65);
  EXPECT_EQ((*metrics)[1].volume, std::nullopt);
  EXPECT_EQ((*metrics)[1].rank, std::nullopt);
  EXPECT_EQ((*metrics)[2].rank, 5u);
  EXPECT_EQ((*metrics)[2].volume, todays_page("us", "gamma").volume);
  // Two requests, one for alpha and one for beta; gamma was served from the stored page.
  EXPECT_EQ(requests_to(kMeasureSearchPath).size(), 2u);
}

TEST_F(MeasurePhrasesTest, ThrottlingEndsTheMeasurementKeepingThePagesStored) {
  const auto id = add_project({"us"});
  // Alpha and beta get pages, gamma gets 429.
  server.on("GET", kMeasureSearchPath, {measure_page(1), measure_page(3), {429}});

  const auto metrics = measure(id, {"alpha", "beta", "gamma"});

  ASSERT_FALSE(metrics);
  // The throttle fails the whole call, not only gamma's entry.
  EXPECT_EQ(metrics.error().code, ErrorCode::RateLimited);
  EXPECT_EQ(todays_page("us", "beta").volume, std::nullopt);  // no estimates from this run
}

TEST_F(MeasurePhrasesTest, NoPhrasesMeasureNothing) {
  const auto id = add_project({"us"});
  // An empty list is an empty success and makes no request.
  const auto metrics = measure(id, {});
  ASSERT_TRUE(metrics);
  EXPECT_TRUE(metrics->empty());
  EXPECT_TRUE(requests_to(kMeasureSearchPath).empty());
}

}  // namespace
}  // namespace engine::workflows
