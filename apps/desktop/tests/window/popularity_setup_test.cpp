// A new user connects Apple Ads as a popularity source in the real window,
// from the first-run steps and from Settings, with no network: an account
// whose organisation id is given needs no request to be settled. The
// credentials go to a keyring of the test's own.
#include <fstream>
#include <string>

#include "libs/platform/tests/private_keyring.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using platform::testing_keyring::PrivateKeyring;

// The P-256 key of RFC 6979's test vectors.
constexpr char kPrivateKeyPem[] = R"(-----BEGIN EC PRIVATE KEY-----
MHcCAQEEIMmvqdhFunUWa1whV2ex1pNOUMPbNuibEnuKYisSD2choAoGCCqGSM49
AwEHoUQDQgAEYP7UuiVanTHJYet0xjVtaMBJuJI7Yfps5mliLmDyn7Z5A/4QCLi8
maQa6elWKLxk8vGyDC1+n1F3o8KU1EYimQ==
-----END EC PRIVATE KEY-----
)";

constexpr char kAppleCard[] = "//article[@data-source='apple_ads']";
constexpr char kAppleForm[] = "//form[@aria-label='Connect Apple Ads']";

std::string field(std::string_view label) {
  return std::string(kAppleForm) + "//div[@class='field'][.//label[normalize-space()='" +
         std::string(label) + "']]//input";
}

class PopularitySetupWindow : public DesktopWindow {
 protected:
  PopularitySetupWindow() { keyring_started_ = keyring_.start(PrivateKeyring::User::ChildrenOnly); }

  void SetUp() override {
    ASSERT_TRUE(keyring_started_) << "the popularity window test needs gnome-keyring and "
                                     "dbus-daemon (scripts/install-deps.sh installs them): "
                                  << keyring_started_.error();
    DesktopWindow::SetUp();
  }

  // Fills the Apple Ads form as a user would, drops the key file on it and
  // connects; the card then says the source is connected with its account.
  void connect_apple_ads() {
    ASSERT_TRUE(click(std::string(kAppleCard) + "//button[normalize-space()='Connect']"));
    ASSERT_TRUE(type_into(field("Client ID"), "SEARCHADS.client-1"));
    ASSERT_TRUE(type_into(field("Team ID"), "SEARCHADS.team-1"));
    ASSERT_TRUE(type_into(field("Key ID"), "key-1"));
    ASSERT_TRUE(type_into(field("Organization ID"), "42"));
    // The file chooser's answer, as WebDriver gives it to a file field.
    const auto key_file = files_.path() / "AuthKey.pem";
    std::ofstream(key_file) << kPrivateKeyPem;
    ASSERT_TRUE(type_into(std::string(kAppleForm) + "//input[@type='file']", key_file.string()));
    ASSERT_TRUE(wait_until(
        "document.querySelector('form[aria-label=\"Connect Apple Ads\"]')?.innerText.includes("
        "'AuthKey.pem')"))
        << run_in_page(
               "return document.querySelector('form[aria-label=\"Connect Apple "
               "Ads\"]')?.innerText ?? null;");
    ASSERT_TRUE(click(std::string(kAppleForm) + "//button[normalize-space()='Connect Apple Ads']"));
    ASSERT_TRUE(
        wait_until("(document.querySelector('article[data-source=\"apple_ads\"]')?.innerText ?? '')"
                   ".includes('ad account 42')"))
        << run_in_page(
               "return document.querySelector('article[data-source=\"apple_ads\"]')"
               "?.innerText ?? null;");
    const std::string card = "document.querySelector('article[data-source=\"apple_ads\"]')";
    EXPECT_EQ(run_in_page("return " + card + ".innerText.includes('Connected');"), true);
    EXPECT_EQ(run_in_page("return " + card + ".querySelector('form') === null;"), true);
    const nlohmann::json status = settle("window.__VANTORIUM__.invoke('popularity_status', {})");
    ASSERT_TRUE(status.contains("ok")) << status;
    EXPECT_EQ(status["ok"][0]["connected"], true) << status;
    // Nothing failed on the way, and the key never reached the page's text.
    EXPECT_EQ(run_in_page("return document.querySelector('.toastError')?.innerText ?? null;"),
              nullptr);
    EXPECT_EQ(run_in_page("return document.body.innerText.includes('PRIVATE KEY');"), false);
  }

  fakes::TempDir files_;
  PrivateKeyring keyring_;
  std::expected<void, std::string> keyring_started_;
};

TEST_F(PopularitySetupWindow, TheFirstRunStepConnectsApplesPopularity) {
  ASSERT_TRUE(
      click("//nav[@aria-label='Setup steps']//button[.//strong[normalize-space()='Real "
            "popularity']]"));
  connect_apple_ads();
  screenshot("window-setup-popularity-connected-light-1360x860");
}

TEST_F(PopularitySetupWindow, SettingsConnectsApplesPopularityAndDisconnectsIt) {
  ASSERT_TRUE(click("//button[normalize-space()='Skip setup']"));
  // The set-up screen leaves on the settings' next read: a click before
  // that lands on the leaving screen.
  ASSERT_TRUE(
      wait_until("![...document.querySelectorAll('button')].some((b) => "
                 "b.textContent.trim() === 'Skip setup')"));
  ASSERT_TRUE(click("//aside//button[@class='navBtn'][starts-with(@title,'Settings')]"));
  ASSERT_TRUE(
      click("//nav[@aria-label='Settings sections']//button[normalize-space()='Popularity']"));
  connect_apple_ads();
  screenshot("window-settings-popularity-connected-light-1360x860");

  ASSERT_TRUE(click(std::string(kAppleCard) + "//button[normalize-space()='Disconnect']"));
  ASSERT_TRUE(wait_until(
      "document.querySelector('article[data-source=\"apple_ads\"]')?.innerText.includes('Not "
      "connected')"));
}

}  // namespace
}  // namespace desktop_window
