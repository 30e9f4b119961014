// Settings in the real window say what this build can do: the bridge program
// is not bundled, e-mail alerts are neither available nor promised, an agent
// that is not installed is said to be so, and a refused webhook says why
// under its field.
#include <string>

#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

// The cases read settings and save none but "onboarded": one program
// serves them all.
class SettingsTextsWindow : public DesktopWindow {
 protected:
  SettingsTextsWindow() : DesktopWindow(Program::SharedBySuite) {}

  void open_settings(const std::string& tab) {
    ASSERT_TRUE(send_through_bridge("settings.save", {{"settings", {{"onboarded", true}}}})
                    .contains("result"));
    ASSERT_TRUE(click("//aside//button[@class='navBtn'][starts-with(@title,'Settings')]"));
    ASSERT_TRUE(
        click("//nav[@aria-label='Settings sections']//button[normalize-space()='" + tab + "']"));
  }

  // The settings' content as a person reads it.
  std::string content() {
    const auto text =
        run_in_page("return document.querySelector('.settingsContent')?.innerText ?? '';");
    return text.is_string() ? text.get<std::string>() : "";
  }
};

TEST_F(SettingsTextsWindow, TheMcpClientsTabSaysOnceThatTheBridgeIsNotBundled) {
  open_settings("MCP clients");
  ASSERT_TRUE(wait_until(
      "document.querySelector('.settingsContent')?.innerText.includes(\"isn't bundled in this "
      "build\")"))
      << content();
  // The client list has loaded, and nothing offers to add what cannot run.
  ASSERT_TRUE(
      wait_until("document.querySelector('.settingsContent')?.innerText.includes('Cursor')"))
      << content();
  const std::string text = content();
  EXPECT_EQ(text.find("bundled"), text.rfind("bundled")) << text;
  EXPECT_EQ(text.find("Other clients"), std::string::npos) << text;
  EXPECT_EQ(text.find("/Applications/"), std::string::npos) << text;
  EXPECT_EQ(run_in_page("return [...document.querySelectorAll('.settingsContent button')]"
                        ".filter((b) => /^(Install|Update|Add to Cursor|Copy config)$/"
                        ".test(b.innerText.trim())).length;"),
            0);
  screenshot("window-settings-mcp-light-1360x860");
}

TEST_F(SettingsTextsWindow, CheckAgainOnAnAgentThatIsNotInstalledSaysSo) {
  open_settings("AI");
  const std::string card = "//article[@aria-label='Codex']";
  ASSERT_TRUE(click(card + "//button[normalize-space()='Check again']"));
  ASSERT_TRUE(wait_until(
      "document.querySelector('article[aria-label=\"Codex\"]')?.innerText.includes(\"Codex "
      "isn't installed on this computer.\")"))
      << run_in_page("return document.querySelector('article[aria-label=\"Codex\"]')?.innerText;");
  // No toast sends the user to the settings they are in.
  EXPECT_EQ(run_in_page("return document.querySelector('.toastError')?.innerText ?? null;"),
            nullptr);
  screenshot("window-settings-ai-not-installed-light-1360x860");
}

TEST_F(SettingsTextsWindow, AlertDeliveryOffersNoEmailAndSaysWhyAWebhookIsRefused) {
  open_settings("Checks and alerts");
  const std::string delivery = "document.querySelector('section[aria-label=\"Deliver alerts\"]')";
  ASSERT_TRUE(wait_until(delivery +
                         "?.innerText.includes(\"Email delivery isn't available in this build.\")"))
      << content();
  EXPECT_EQ(
      run_in_page("return document.querySelector('[aria-label=\"Email me rank alerts\"]') === "
                  "null && ![...document.querySelectorAll('button')].some((b) => "
                  "b.innerText.trim() === 'Send test email');"),
      true);
  // Nor does the section's description promise an inbox.
  EXPECT_EQ(run_in_page("return " + delivery + ".querySelector('.settingsLead')?.innerText;"),
            "Besides the in-app list and system notifications, send rank alerts to Slack.");
  run_in_page(delivery + ".scrollIntoView({block: 'start'});");
  screenshot_all_looks("window-settings-delivery");
  ASSERT_TRUE(type_into("//input[@aria-label='Slack webhook URL']", "https://example.com/hook"));
  ASSERT_TRUE(click("//button[normalize-space()='Save delivery']"));
  ASSERT_TRUE(wait_until(delivery +
                         ".querySelector('[role=\"alert\"]')?.innerText.startsWith(\"That "
                         "isn't a Slack incoming-webhook URL\")"))
      << content();
  screenshot("window-settings-delivery-refused-light-1360x860");
}

}  // namespace
}  // namespace desktop_window
