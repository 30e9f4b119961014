// A rank check against the fake stores raises an alert that reaches a fake
// Slack webhook: at once with the instant rhythm, in the next daily summary
// with the daily one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scheduler/daily_digest.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "storage/repos/settings.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using quor_core::AlertDigest;

// Both the fake Slack route and the webhook stored by deliver() end in this path, so the real
// sender posts here once slack_base_url points at the fake.
constexpr std::string_view kWebhookPath = "/services/T0001/B0001/s3cr3t";

// The real delivery (no recording sender), with Slack's host at a fake.
class RankAlertSlackTest : public testing::RankCheckTest {
 protected:
  RankAlertSlackTest() {
    // Dropping the recording sender makes the reopened engine use the real delivery, with pauses
    // zeroed and Slack's base URL at the fake server.
    alerts_override_.reset();
    EngineConfig config = engine_config();
    config.throttle_pause_scale = 0;
    config.slack_base_url = slack_.base_url();
    open_engine(std::move(config));
    // Every post to the webhook path is answered with 200 and the body "ok".
    slack_.on("POST", std::string(kWebhookPath), {{200, "ok"}});
  }

  void deliver(AlertDigest digest) {
    repos::StoredAlertChannels channels;
    channels.digest = digest;
    channels.slack_ref = "alerts.slack.1";
    ASSERT_TRUE(
        secrets_->set("alerts.slack.1", "https://hooks.slack.com/services/T0001/B0001/s3cr3t"));
    ASSERT_TRUE(repos::write_alert_channels(engine_->db(), *clock_, channels));
  }

  // A check of a new project whose phrase moves from 8 to 2.
  void check_a_move(const std::string& phrase) {
    const auto project = add_project({"us"});
    add_keyword(project, phrase, {{"us", phrase}});
    // Yesterday's page has the app at 8 and the search answer puts it at 2, which gives the move
    // from #8 to #2 in the expected texts.
    store_page("us", phrase, 1, 8);
    server.on("GET", std::string(testing::kAppStoreSearchPath),
              {{200,
                testing::search_answer(testing::page_ranking(2)),
                {{"Content-Type", "application/json"}}}});
    ASSERT_TRUE(check(project));
  }

  std::vector<std::string> slack_texts() const {
    std::vector<std::string> texts;
    for (const auto& request : slack_.requests()) {
      // Each request must hit the webhook path, and the text field of its JSON body is collected
      // in request order.
      EXPECT_EQ(request.path, kWebhookPath);
      texts.push_back(nlohmann::json::parse(request.body).at("text"));
    }
    return texts;
  }

  fakes::FakeServer slack_;
};

TEST_F(RankAlertSlackTest, TheInstantRhythmPostsTheAlertAsTheCheckEnds) {
  deliver(AlertDigest::Instant);
  check_a_move("photo editor");
  EXPECT_EQ(
      slack_texts(),
      (std::vector<std::string>{"*Vantorium rank alerts*\n• Pix · photo editor (US): #8 → #2"}));
}

TEST_F(RankAlertSlackTest, TheDailyRhythmPostsTheAlertInTheNextSummary) {
  deliver(AlertDigest::Daily);
  {
    auto db = engine_->db().lock();
    // A mark 25 h back makes the summary due at the first send_daily_digest call.
    ASSERT_TRUE(repos::write_setting_time(**db, repos::kDigestSentAtKey,
                                          clock_->now() - std::chrono::hours(25), clock_->now()));
  }
  check_a_move("photo editor");
  EXPECT_TRUE(slack_texts().empty()) << "a daily rhythm sends nothing after the check";

  ASSERT_TRUE(scheduler::send_daily_digest(*engine_));
  EXPECT_EQ(slack_texts(),
            (std::vector<std::string>{
                "*Vantorium daily rank summary*\n• Pix · photo editor (US): #8 → #2"}));
  // This call comes at the same clock time, just after the mark moved, so no further post is made.
  ASSERT_TRUE(scheduler::send_daily_digest(*engine_));
  EXPECT_EQ(slack_texts().size(), 1u) << "the next summary is a day away";
}

}  // namespace
}  // namespace engine
