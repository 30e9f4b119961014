// A new user offline, in the real window: the stores, App Store Connect and
// the update service are never reached (their host refuses every
// connection). Each message says the connection failed, not that the
// store answered with an error, and the update check stays quiet.
#include <fstream>
#include <string>
#include <vector>

#include "tests/fakes/closed_port.h"
#include "tests/fakes/temp_dir.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

// The text of the first element matching `selector`, as a script
// expression ("" when there is none).
std::string offline_text(const std::string& selector) {
  return "(document.querySelector('" + selector + "')?.innerText ?? '')";
}

class OfflineWindow : public DesktopWindow {
 protected:
  // The refused searches are tried again without the back-off between
  // tries, which would hold each search of the test up for seconds.
  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_TEST_STORE_HOST=" + closed_.base_url(), "VANTORIUM_TEST_WAIT_SCALE=0"};
  }

  fakes::ClosedPort closed_;
  fakes::TempDir files_;
};

TEST_F(OfflineWindow, EveryMessageNamesTheConnection) {
  // App Store Connect, from the consoles step of the first run.
  ASSERT_TRUE(
      click("//nav[@aria-label='Setup steps']//button[.//strong[normalize-space()='Store "
            "consoles']]"));
  const auto key_file = files_.path() / "AuthKey_ABCDE12345.p8";
  std::ofstream(key_file) << kAscAuthKeyPem;
  ASSERT_TRUE(type_into(std::string(kAscForm) + "//input[@type='file']", key_file.string()));
  ASSERT_TRUE(wait_until(offline_text("form[aria-label=\"Connect App Store Connect\"]") +
                         ".includes('Key loaded')"));
  ASSERT_TRUE(type_into(std::string(kAscForm) +
                            "//div[@class='field'][.//label[normalize-space()='Issuer ID']]//input",
                        "57246542-96fe-1a63-e053-0824d011072a"));
  ASSERT_TRUE(
      click(std::string(kAscForm) + "//button[normalize-space()='Connect App Store Connect']"));
  const std::string form_error =
      offline_text("form[aria-label=\"Connect App Store Connect\"] .error");
  ASSERT_TRUE(wait_until(form_error + " !== ''")) << run_in_page("return " + form_error + ";");
  EXPECT_EQ(run_in_page("return " + form_error + ";"),
            "App Store Connect couldn't be reached. Check your internet connection, then try "
            "again.");
  // Switching to Google Play and back keeps the key and the issuer id.
  ASSERT_TRUE(
      click("//*[@role='radiogroup'][@aria-label='Console']//button[@aria-label='Google "
            "Play']"));
  ASSERT_TRUE(
      click("//*[@role='radiogroup'][@aria-label='Console']//button[@aria-label='App "
            "Store']"));
  EXPECT_EQ(run_in_page("return " + offline_text("form[aria-label=\"Connect App Store Connect\"]") +
                        ".includes('AuthKey_ABCDE12345.p8');"),
            true);
  screenshot_all_looks("window-offline-console");

  // A store search in the add-app dialog.
  ASSERT_TRUE(click("//button[normalize-space()='Skip setup']"));
  ASSERT_TRUE(wait_until("document.querySelector('nav[aria-label=\"Main\"]') !== null"));
  ASSERT_TRUE(click("(//button[normalize-space()='Add app'])[1]"));
  ASSERT_TRUE(type_into("//input[@data-search-field]", "focus timer"));
  const std::string search_error = offline_text("[role=\"dialog\"] .error");
  // A refused connection is still tried again a few times (only a name
  // that cannot be resolved fails at once).
  ASSERT_TRUE(wait_until(search_error + " !== ''", std::chrono::minutes(3)))
      << run_in_page("return " + search_error + ";");
  EXPECT_EQ(run_in_page("return " + search_error + ".split('\\n')[0];"),
            "The App Store couldn't be reached. Check your internet connection, then try again.");
  EXPECT_EQ(run_in_page("return document.body.innerText.includes('The store answered with an "
                        "error');"),
            false);
  screenshot_all_looks("window-offline-search", search_error + " !== ''");
  ASSERT_TRUE(click("//*[@role='dialog']//button[@aria-label='Close']"));

  // The update check: Settings says it in words, with no error toast on
  // top, and the sidebar stays quiet.
  ASSERT_TRUE(click("//aside//button[@class='navBtn'][starts-with(@title,'Settings')]"));
  ASSERT_TRUE(click("//nav[@aria-label='Settings sections']//button[normalize-space()='Updates']"));
  const std::string error_toasts = "document.querySelectorAll('.toastError').length";
  const nlohmann::json toasts_before = run_in_page("return " + error_toasts + ";");
  // Clicked from the page, so the button is busy from the click itself and
  // its going quiet again marks the check's answer.
  const std::string check_button =
      "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Check for "
      "updates')";
  ASSERT_TRUE(wait_until(check_button + " !== undefined"));
  run_in_page("const button = " + check_button +
              "; button.click(); await new Promise((done) => queueMicrotask(done));");
  ASSERT_TRUE(wait_until("!" + check_button + "?.hasAttribute('aria-busy')"));
  ASSERT_TRUE(
      wait_until("document.body.innerText.includes(\"Couldn't reach the update "
                 "service.\")"))
      << run_in_page("return document.querySelector('.settingsContent')?.innerText ?? null;");
  EXPECT_EQ(run_in_page("return " + error_toasts + ";"), toasts_before);
  EXPECT_EQ(run_in_page("return document.querySelector('aside')?.innerText.includes('Update check "
                        "failed') ?? null;"),
            false);
  screenshot_all_looks("window-offline-updates");
}

// An app added offline: its set-up cannot reach the store, so its live
// listing is never read, and the listing studio says the store couldn't be
// reached, in the words the rest of the window uses, not that the app has
// no listing text.
TEST_F(OfflineWindow, TheStudioSaysWhyTheListingWasNotRead) {
  ASSERT_TRUE(wait_until("document.querySelector('nav[aria-label=\"Setup steps\"]') !== null"));
  ASSERT_EQ(
      send_through_bridge(
          "settings.save",
          {{"settings",
            {{"onboarded", true}, {"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}}})
          .value("result", nlohmann::json(false)),
      nullptr);
  ASSERT_TRUE(wait_until("document.querySelector('nav[aria-label=\"Main\"]') !== null"));
  ASSERT_EQ(send_through_bridge(
                "project.add", {{"store", "apple"}, {"appIdOrUrl", "6440000001"}, {"kind", "mine"}})
                .value("result", nlohmann::json(false)),
            nullptr);
  // The set-up's failure reaches the rankings first, where the app opens.
  ASSERT_TRUE(
      wait_until("document.querySelector('#main [role=\"alert\"]')?.innerText"
                 ".includes('failed') ?? false",
                 std::chrono::minutes(3)))
      << run_in_page("return document.querySelector('#main')?.innerText ?? null;");
  ASSERT_TRUE(click("//aside//button[starts-with(@title,'Listing studio')]"));
  const std::string live = offline_text("section[aria-label=\"Live listing\"]");
  ASSERT_TRUE(wait_until(live + " !== ''")) << run_in_page("return " + live + ";");
  EXPECT_EQ(run_in_page("return " + live +
                        ".includes(\"The App Store couldn't be reached. Check "
                        "your internet connection, then try again.\") && !" +
                        live + ".includes('No listing text');"),
            true)
      << run_in_page("return " + live + ";");
  screenshot_all_looks("window-offline-studio", live + " !== ''");
}

}  // namespace
}  // namespace desktop_window
