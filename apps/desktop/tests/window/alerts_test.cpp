// Rank alerts in the real window: a check against the fake stores raises
// one, the alerts view lists it, and Settings saves a Slack webhook whose
// test message reaches a fake Slack.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/earlier_page.h"
#include "libs/platform/tests/private_keyring.h"
#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using nlohmann::json;
using platform::testing_keyring::PrivateKeyring;

constexpr char kWebhook[] = "https://hooks.slack.com/services/T0001/B0001/s3cr3t";
constexpr char kWebhookPath[] = "/services/T0001/B0001/s3cr3t";

// Focus Timer among rivals, at `rank`.
std::vector<std::string> ranked(int rank) {
  std::vector<std::string> ids;
  for (int rival = 1; rival < 10; ++rival) ids.push_back(std::to_string(100 + rival));
  ids.insert(ids.begin() + (rank - 1), std::string(engine::testing::kFocusTimerId));
  return ids;
}

class AlertsWindow : public DesktopWindow {
 protected:
  AlertsWindow() {
    using namespace engine::testing;
    keyring_started_ = keyring_.start(PrivateKeyring::User::ChildrenOnly);
    stores_.on("GET", std::string(kLookupPath), {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Timers.")}});
    stores_.on("GET", std::string(kAppStoreSearchPath), {{200, search_answer(ranked(2))}});
    slack_.on("POST", kWebhookPath, {{200, "ok"}});
    // Yesterday the app stood at 8: today's 2 enters the top 3.
    store_earlier_page(data_dir(), "us", "focus timer", ranked(8), 1);
  }

  void SetUp() override {
    ASSERT_TRUE(keyring_started_) << "the alerts window test needs gnome-keyring and "
                                     "dbus-daemon (scripts/install-deps.sh installs them): "
                                  << keyring_started_.error();
    DesktopWindow::SetUp();
  }

  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_TEST_STORE_HOST=" + stores_.base_url(),
            "VANTORIUM_TEST_SLACK_HOST=" + slack_.base_url()};
  }

  PrivateKeyring keyring_;
  std::expected<void, std::string> keyring_started_;
  fakes::FakeServer stores_;
  fakes::FakeServer slack_;
};

TEST_F(AlertsWindow, TheAlertsViewShowsARankMoveAndSettingsSendsToSlack) {
  ASSERT_FALSE(check_focus_timer().empty());

  ASSERT_TRUE(click("//button[@title='Rank alerts']"));
  // The row is named by its text, with the market and the kind in words
  // only a screen reader hears.
  const std::string row =
      "//button[contains(@class, 'alertRow')][starts-with(normalize-space(), 'focus timer in "
      "US:')][contains(., '8 to 2, entered the top 3, unread')]";
  ASSERT_TRUE(wait_until("document.evaluate(\"" + row +
                         "\", document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)"
                         ".singleNodeValue !== null"))
      << run_in_page("return document.querySelector('main')?.innerText ?? null;");
  EXPECT_EQ(run_in_page("return document.querySelector('.alertRow').innerText.includes("
                        "'Focus Timer');"),
            true);
  screenshot("window-alerts-light-1360x860");

  ASSERT_TRUE(click("//button[normalize-space()='Alert settings']"));
  ASSERT_TRUE(type_into("//input[@aria-label='Slack webhook URL']", kWebhook));
  ASSERT_TRUE(click("//button[normalize-space()='Save delivery']"));
  ASSERT_TRUE(
      wait_until("document.body.innerText.includes('Connected (hooks.slack.com/\u2026cr3t)')"))
      << run_in_page("return document.querySelector('.toastText')?.innerText ?? null;");
  // The webhook is a secret: the page never shows it again.
  EXPECT_EQ(run_in_page("return document.querySelector('input[aria-label=\"Slack webhook URL\"]')"
                        ".value;"),
            "");
  EXPECT_EQ(run_in_page("return document.body.innerText.includes('s3cr3t');"), false);

  ASSERT_TRUE(click("//button[normalize-space()='Send test to Slack']"));
  ASSERT_TRUE(wait_until("document.body.innerText.includes('Test message sent to Slack')"))
      << run_in_page("return document.querySelector('.toastText')?.innerText ?? null;");
  const auto posts = slack_.requests();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].path, kWebhookPath);
  EXPECT_EQ(json::parse(posts[0].body)["text"],
            "*Vantorium* is connected. Rank alerts will show up here.");
  screenshot("window-alert-delivery-light-1360x860");
}

}  // namespace
}  // namespace desktop_window
