#include "engine/alerts/delivery.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/args.h"
#include "engine/core/alert_email.h"
#include "engine/core/default_host.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/quiet_host.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/rank_alerts.h"
#include "storage/repos/settings.h"
#include "tests/fakes/fake_server.h"

namespace engine::alerts {
namespace {

namespace repos = storage::repos;

constexpr std::string_view kHookPath = "/services/T0001/B0001/SECRETWEBHOOKTOKEN";
constexpr std::string_view kHook =
    "https://hooks.slack.com/services/T0001/B0001/SECRETWEBHOOKTOKEN";

TEST(AlertSummaryTextTest, EscapesAndWritesOneBulletPerAlert) {
  const std::vector<AlertLine> alerts{{"A&B <beta>", "notes", "us", 4, 2},
                                      {"Timer", "timer app", "de", std::nullopt, 7},
                                      {"", "gone", "fr", 3, std::nullopt}};
  EXPECT_EQ(alert_summary_text("Rank <alerts>", alerts),
            "*Rank &lt;alerts&gt;*"
            "\n• A&amp;B &lt;beta&gt; · notes (US): #4 → #2"
            "\n• Timer · timer app (DE): unranked → #7"
            "\n•  · gone (FR): #3 → unranked");
  EXPECT_EQ(alert_summary_text("T", {}), "*T*");
}

TEST(AlertSummaryTextTest, CarriesFiftyLinesAndCountsTheRest) {
  const AlertLine line{"P", "x", "us", 1, 2};
  struct Case {
    std::size_t alerts;
    std::size_t bullets;
    std::string_view tail;
  };
  for (const Case& c : {Case{50, 50, "#2"}, Case{51, 50, "\n…and 1 more in Vantorium"}}) {
    const std::string text = alert_summary_text("T", std::vector<AlertLine>(c.alerts, line));
    std::size_t bullets = 0;
    for (std::size_t at = text.find("•"); at != std::string::npos; at = text.find("•", at + 1)) {
      ++bullets;
    }
    EXPECT_EQ(bullets, c.bullets) << c.alerts;
    EXPECT_TRUE(text.ends_with(c.tail)) << c.alerts;
  }
}

TEST(SlackWebhookUrlTest, AcceptsOnlySlackIncomingWebhooks) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  https://hooks.slack.com/services/T0/B0/abc  ",
       "https://hooks.slack.com/services/T0/B0/abc"},
      {"https://HOOKS.slack.com:443/services/T0/B-_0/x",
       "https://hooks.slack.com/services/T0/B-_0/x"},
      {"http://hooks.slack.com/services/T0/B0/abc", std::nullopt},
      {"https://hooks.slack.com:8443/services/T0/B0/abc", std::nullopt},
      {"https://hooks.slack.com/services/T0/B0/abc?x=1", std::nullopt},
      {"https://hooks.slack.com/services/T0/B0/abc?", std::nullopt},
      {"https://hooks.slack.com/services/T0/B0/abc#top", std::nullopt},
      {"https://user:pw@hooks.slack.com/services/T0/B0/abc", std::nullopt},
      {"https://hooks.slack.com/services/T0/B0/a%20b", std::nullopt},
      {"https://hooks.slack.com/services/T0/B0/a.b", std::nullopt},
      {"https://hooks.slack.com/services/", std::nullopt},
      {"https://hooks.slack.com/other/T0/B0/abc", std::nullopt},
      {"https://hooks.slack.com.evil.test/services/T0/B0/abc", std::nullopt},
      {"https://hooks.slack.com/services/" + std::string(500, 'a'), std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& [text, normal] : cases) {
    const auto checked = check_slack_webhook_url(text);
    if (normal) {
      ASSERT_TRUE(checked) << text;
      EXPECT_EQ(checked->url, *normal) << text;
    } else {
      ASSERT_FALSE(checked) << text;
      EXPECT_EQ(checked.error(), ApiError::invalid_input("That isn't a Slack incoming-webhook URL "
                                                         "(https://hooks.slack.com/services/…)."))
          << text;
    }
  }
}

// Mails nothing: records each request and answers with `answer`.
class MailingHost final : public engine::testing::QuietHost {
 public:
  std::expected<void, ApiError> send_alert_email(const AlertEmailRequest& request,
                                                 std::stop_token) override {
    mailed.push_back(request);
    return answer;
  }
  std::optional<std::string> account_email() override { return address; }

  std::vector<AlertEmailRequest> mailed;
  std::expected<void, ApiError> answer;
  std::optional<std::string> address = "me@example.test";
};

EngineConfig slack_at(const fakes::FakeServer& slack) {
  EngineConfig config;
  config.slack_base_url = slack.base_url();
  return config;
}

// Built before the engine, which is given its address.
struct FakeSlack {
  fakes::FakeServer slack_;
};

class AlertDeliveryTest : protected FakeSlack, public testing::EngineTest {
 protected:
  AlertDeliveryTest() : EngineTest(std::make_shared<MailingHost>(), slack_at(slack_)) {}

  MailingHost& host() { return static_cast<MailingHost&>(*host_override_); }

  void set_channels(bool slack, bool email, std::optional<std::string> last_error = std::nullopt) {
    repos::StoredAlertChannels channels;
    channels.email = email;
    channels.last_error = std::move(last_error);
    if (slack) {
      channels.slack_ref = "alerts.slack.1";
      ASSERT_TRUE(secrets_->set("alerts.slack.1", kHook));
    }
    ASSERT_TRUE(repos::write_alert_channels(engine_->db(), *clock_, channels));
  }

  std::optional<std::string> last_error() {
    return repos::read_alert_channels(engine_->db())->last_error;
  }

  const std::vector<AlertLine> lines_{{"Notes", "notes app", "us", 9, 3}};
};

TEST_F(AlertDeliveryTest, PostsTheSummaryToTheWebhookPathAndMailsTheSameBatch) {
  slack_.on("POST", std::string(kHookPath), {{200, "ok"}});
  set_channels(true, true);
  ASSERT_TRUE(send_alert_summary(*engine_, kInstantAlertsTitle, lines_));

  const auto requests = slack_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(
      nlohmann::json::parse(requests[0].body),
      (nlohmann::json{{"text", "*Vantorium rank alerts*\n• Notes · notes app (US): #9 → #3"}}));
  ASSERT_EQ(host().mailed.size(), 1u);
  EXPECT_EQ(host().mailed[0].kind, "alerts");
  EXPECT_EQ(host().mailed[0].alerts, lines_);
}

TEST_F(AlertDeliveryTest, AnEmptyBatchOrNoChannelSendsAndWritesNothing) {
  set_channels(true, true, "Slack: earlier");
  ASSERT_TRUE(send_alert_summary(*engine_, kInstantAlertsTitle, {}));
  set_channels(false, false, "Slack: earlier");
  ASSERT_TRUE(send_alert_summary(*engine_, kInstantAlertsTitle, lines_));
  EXPECT_TRUE(slack_.requests().empty());
  EXPECT_TRUE(host().mailed.empty());
  EXPECT_EQ(last_error(), "Slack: earlier");
}

TEST_F(AlertDeliveryTest, TheEmailCarriesTheFirstFiftyAlerts) {
  set_channels(false, true);
  const std::vector<AlertLine> many(51, lines_[0]);
  ASSERT_TRUE(send_alert_summary(*engine_, kInstantAlertsTitle, many));
  ASSERT_EQ(host().mailed.size(), 1u);
  EXPECT_EQ(host().mailed[0].alerts.size(), 50u);
}

TEST_F(AlertDeliveryTest, SlackAnswersBecomePlainFailures) {
  const std::string long_body(120, 'x');
  struct Case {
    fakes::Reply reply;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{404, "no_service"},
       "Slack rejected the webhook (it may have been revoked). Create a new one."},
      {{410}, "Slack rejected the webhook (it may have been revoked). Create a new one."},
      {{500, "  oops  "}, "Slack answered 500 Internal Server Error: oops"},
      {{500, long_body}, "Slack answered 500 Internal Server Error"},
      {{400, ""}, "Slack answered 400 Bad Request"},
      {{599, "odd"}, "Slack answered 599 <unknown status code>: odd"},
      // A reason that quotes the webhook's secret, or any 8 bytes of it in
      // a row, is left out; 7 in a row are no quote.
      {{400, "invalid_token " + std::string(kHookPath)}, "Slack answered 400 Bad Request"},
      {{400, "no such hook: SECRETWEBHOOKTOKEN"}, "Slack answered 400 Bad Request"},
      {{400, "invalid_token SECRETWEBHOOKTOKE"}, "Slack answered 400 Bad Request"},
      {{400, "bad token ...HOOKTOKEN"}, "Slack answered 400 Bad Request"},
      {{400, "bad WEBHOOK"}, "Slack answered 400 Bad Request: bad WEBHOOK"},
      // The post is not carried to wherever a redirect points.
      {{302, "", {{"Location", slack_.url("/elsewhere")}}}, "Slack answered 302 Found"},
  };
  set_channels(true, false);
  for (const Case& c : cases) {
    slack_.on("POST", std::string(kHookPath), {c.reply});
    const auto sent = send_alert_summary(*engine_, kInstantAlertsTitle, lines_);
    ASSERT_FALSE(sent) << c.message;
    EXPECT_EQ(sent.error(), ApiError(ErrorCode::DeliveryFailed, "Slack: " + c.message));
    EXPECT_EQ(last_error(), "Slack: " + c.message);
  }
  for (const auto& request : slack_.requests()) EXPECT_EQ(request.path, kHookPath);
}

TEST_F(AlertDeliveryTest, TheLastErrorJoinsTheFailuresAndASuccessClearsIt) {
  slack_.on("POST", std::string(kHookPath), {{404}, {404}, {200}});
  host().answer = std::unexpected(ApiError(ErrorCode::Unsupported, "no mail here"));
  set_channels(true, true);
  const std::string both =
      "Slack: Slack rejected the webhook (it may have been revoked). Create a new one. · "
      "Email: no mail here";
  EXPECT_EQ(send_alert_summary(*engine_, kInstantAlertsTitle, lines_).error(),
            ApiError(ErrorCode::DeliveryFailed, both));
  EXPECT_EQ(last_error(), both);

  host().answer = {};
  EXPECT_FALSE(send_alert_summary(*engine_, kInstantAlertsTitle, lines_));
  EXPECT_EQ(last_error(),
            "Slack: Slack rejected the webhook (it may have been revoked). Create a new one.");
  EXPECT_TRUE(send_alert_summary(*engine_, kInstantAlertsTitle, lines_));
  EXPECT_EQ(last_error(), std::nullopt);
}

TEST_F(AlertDeliveryTest, AWebhookMissingFromTheKeychainStillLetsTheEmailGo) {
  set_channels(true, true);
  ASSERT_TRUE(secrets_->remove("alerts.slack.1"));
  const auto sent = send_alert_summary(*engine_, kInstantAlertsTitle, lines_);
  EXPECT_EQ(sent.error().message,
            "Slack: The Slack webhook is missing from the system keyring. Add it again.");
  EXPECT_EQ(host().mailed.size(), 1u);
}

TEST_F(AlertDeliveryTest, AnUnreachableSlackIsANetworkFailure) {
  set_channels(true, false);
  slack_.on("POST", std::string(kHookPath), {{200}});
  EngineConfig config;
  config.slack_base_url = "http://127.0.0.1:1";
  open_engine(config);
  EXPECT_EQ(send_alert_summary(*engine_, kInstantAlertsTitle, lines_).error().message,
            "Slack: Could not reach Slack. Check your connection.");
  config.slack_base_url = "not a base";
  open_engine(config);
  EXPECT_EQ(send_alert_summary(*engine_, kInstantAlertsTitle, lines_).error().message,
            "Slack: bad slack override");
}

TEST_F(AlertDeliveryTest, AnOutcomeOfChannelsSavedSinceIsNotWrittenOverTheSave) {
  set_channels(true, false);
  const auto delivered_with = repos::read_alert_channels(engine_->db()).value();
  // A save lands while the post is in flight: other settings, no error.
  repos::StoredAlertChannels saved = delivered_with;
  saved.digest = quor_core::AlertDigest::Daily;
  ASSERT_TRUE(repos::write_alert_channels(engine_->db(), *clock_, saved));
  ASSERT_TRUE(repos::record_alert_delivery(engine_->db(), *clock_, delivered_with, "Slack: x"));
  EXPECT_EQ(repos::read_alert_channels(engine_->db()).value(), saved);
  ASSERT_TRUE(repos::record_alert_delivery(engine_->db(), *clock_, saved, "Slack: x"));
  EXPECT_EQ(last_error(), "Slack: x");
}

TEST(ParseAlertIdsTest, KeepsOnlyWholeSignedDecimals) {
  const std::vector<std::string> texts = {"12", "x",   "",    "+7", "-3", "9223372036854775808",
                                          " 5", "007", "+-1", "-"};
  EXPECT_EQ(parse_alert_ids(texts), (std::vector<std::int64_t>{12, 7, -3, 7}));
}

class AlertActionsTest : public AlertDeliveryTest {
 protected:
  std::int64_t add_alert(std::string_view day) {
    if (!project_) project_ = add_project_with_keyword("555", "notes").first;
    auto db = engine_->db().lock();
    EXPECT_TRUE(storage::testing::test_sql(**db).execute(
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, "
        "to_rank, created_at) VALUES (?1, 1, 'us', 'notes', ?2, 9, 3, ?3)",
        *project_, day, clock_->now()));
    return (*db)->last_insert_rowid();
  }

  std::optional<std::int64_t> seen_at(std::int64_t id) {
    auto db = engine_->db().lock();
    return storage::testing::test_sql(**db)
        .query_one(
            "SELECT seen_at FROM rank_alerts WHERE id = ?1",
            [](const storage::Row& row) { return row.get<std::optional<std::int64_t>>(0); }, id)
        .value()
        .value_or(std::nullopt);
  }

  std::optional<std::int64_t> project_;
};

TEST_F(AlertActionsTest, ReadingAlertsRefusesABadIdAndKeepsTheFirstReadTime) {
  const std::int64_t first = add_alert("2023-11-14");
  const std::int64_t second = add_alert("2023-11-13");
  EXPECT_EQ(dispatch(api::AlertsRead{.ids = std::vector<std::string>{std::to_string(first), "x"}})
                .error(),
            ApiError::invalid_input("invalid alert id \"x\""));
  EXPECT_EQ(seen_at(first), std::nullopt);

  ASSERT_TRUE(dispatch(api::AlertsRead{.ids = std::vector<std::string>{std::to_string(first)}}));
  const auto first_read = seen_at(first);
  EXPECT_TRUE(first_read);
  EXPECT_EQ(seen_at(second), std::nullopt);
  clock_->advance(std::chrono::minutes(5));
  ASSERT_TRUE(dispatch(api::AlertsRead{}));
  EXPECT_EQ(seen_at(first), first_read);
  EXPECT_GT(seen_at(second), first_read);
}

TEST_F(AlertActionsTest, ClearingEmptiesTheListUntilANewAlertArrives) {
  const std::int64_t old = add_alert("2023-11-14");
  ASSERT_TRUE(dispatch(api::AlertsClear{}));
  EXPECT_TRUE(seen_at(old));
  auto listed = [&] {
    auto db = engine_->db().lock();
    const auto cleared = storage::repos::read_setting_time(**db, repos::kAlertsClearedAtKey);
    return storage::repos::collect_rank_alerts(**db, *cleared).value().size();
  };
  EXPECT_EQ(listed(), 0u);
  clock_->advance(std::chrono::seconds(2));
  add_alert("2023-11-15");
  EXPECT_EQ(listed(), 1u);
}

TEST_F(AlertActionsTest, SavingAWebhookKeepsOneSecretAndTheSaveClearsTheLastError) {
  set_channels(false, false, "Slack: earlier");
  ASSERT_TRUE(dispatch(api::AlertChannelsSave{
      .slack_webhook = " https://hooks.slack.com/services/T0/B0/abcd1234 ", .email = false}));
  const auto first = repos::read_alert_channels(engine_->db()).value();
  ASSERT_TRUE(first.slack_ref);
  EXPECT_TRUE(first.slack_ref->starts_with("alerts.slack."));
  EXPECT_EQ(first.slack_hint, "hooks.slack.com/…1234");
  EXPECT_EQ(first.last_error, std::nullopt);
  EXPECT_EQ(*secrets_->get(*first.slack_ref), "https://hooks.slack.com/services/T0/B0/abcd1234");

  ASSERT_TRUE(dispatch(api::AlertChannelsSave{
      .slack_webhook = "https://hooks.slack.com/services/T0/B0/wxyz", .email = false}));
  const auto second = repos::read_alert_channels(engine_->db()).value();
  EXPECT_NE(second.slack_ref, first.slack_ref);
  EXPECT_EQ(*secrets_->get(*first.slack_ref), std::nullopt);

  // No member keeps the webhook; a blank one removes it and its secret.
  ASSERT_TRUE(
      dispatch(api::AlertChannelsSave{.email = false, .digest = quor_core::AlertDigest::Daily}));
  EXPECT_EQ(repos::read_alert_channels(engine_->db())->slack_ref, second.slack_ref);
  ASSERT_TRUE(dispatch(api::AlertChannelsSave{.slack_webhook = "  ", .email = false}));
  const auto removed = repos::read_alert_channels(engine_->db()).value();
  EXPECT_EQ(removed.slack_ref, std::nullopt);
  EXPECT_EQ(removed.slack_hint, std::nullopt);
  EXPECT_EQ(*secrets_->get(*second.slack_ref), std::nullopt);
}

TEST_F(AlertActionsTest, ABadWebhookOrEmailWithoutAnAddressChangesNothing) {
  set_channels(true, false, "Slack: earlier");
  const auto before = repos::read_alert_channels(engine_->db()).value();
  EXPECT_EQ(dispatch(api::AlertChannelsSave{.slack_webhook = "http://hooks.slack.com/services/a",
                                            .email = false})
                .error()
                .code,
            ErrorCode::InvalidInput);
  host().address = "  ";
  EXPECT_EQ(dispatch(api::AlertChannelsSave{.email = true}).error().code, ErrorCode::InvalidInput);
  EXPECT_EQ(repos::read_alert_channels(engine_->db()).value(), before);
  host().address = "me@example.test";
  ASSERT_TRUE(dispatch(api::AlertChannelsSave{.email = true}));
  EXPECT_TRUE(repos::read_alert_channels(engine_->db())->email);
}

TEST_F(AlertActionsTest, ChannelTestsSendWithoutTouchingTheLastError) {
  slack_.on("POST", std::string(kHookPath), {{200, "ignored"}, {500, "  oops  "}});
  EXPECT_EQ(dispatch(api::AlertChannelsTest{.channel = api::AlertChannelId::Slack}).error(),
            ApiError::invalid_input("Add a Slack webhook first."));
  EXPECT_EQ(dispatch(api::AlertChannelsTest{.channel = api::AlertChannelId::Email}).error(),
            ApiError::invalid_input("Turn on email alerts first."));
  EXPECT_TRUE(host().mailed.empty());

  set_channels(true, true, "Slack: earlier");
  ASSERT_TRUE(dispatch(api::AlertChannelsTest{.channel = api::AlertChannelId::Slack}));
  EXPECT_EQ(nlohmann::json::parse(slack_.requests().at(0).body)["text"],
            "*Vantorium* is connected. Rank alerts will show up here.");
  EXPECT_EQ(dispatch(api::AlertChannelsTest{.channel = api::AlertChannelId::Slack}).error(),
            ApiError(ErrorCode::DeliveryFailed, "Slack answered 500 Internal Server Error: oops"));
  ASSERT_TRUE(dispatch(api::AlertChannelsTest{.channel = api::AlertChannelId::Email}));
  ASSERT_EQ(host().mailed.size(), 1u);
  EXPECT_EQ(host().mailed[0].kind, "test");
  EXPECT_TRUE(host().mailed[0].alerts.empty());
  EXPECT_EQ(last_error(), "Slack: earlier");
}

TEST(DefaultHostEmailTest, TheEngineAloneCannotMail) {
  DefaultHost host;
  EXPECT_EQ(host.send_alert_email(AlertEmailRequest{}, {}).error(),
            ApiError(ErrorCode::Unsupported, "alert emails are sent by the desktop app"));
}

}  // namespace
}  // namespace engine::alerts
