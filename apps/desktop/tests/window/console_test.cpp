// A developer-console account in the real window: connected from Settings
// against a fake App Store Connect, an own app set up from its console
// listing, and an AI agent's publish put to the user in the desktop's
// dialog, answered with the keyboard under the virtual X server: "Publish"
// sends the listing, "Don't publish" sends nothing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/platform/tests/private_keyring.h"
#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using nlohmann::json;
using platform::testing_keyring::PrivateKeyring;

// The P-256 key of RFC 6979's test vectors, as App Store Connect hands out
// its keys (PKCS #8).
constexpr char kAuthKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX
Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth
+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ
-----END PRIVATE KEY-----
)";
constexpr char kKeyId[] = "ABCDE12345";
constexpr char kIssuerId[] = "57246542-96fe-1a63-e053-0824d011072a";
constexpr char kAscForm[] = "//form[@aria-label='Connect App Store Connect']";
constexpr char kDialogTitle[] = "Publish listing requested by an AI agent";
const std::string kAppId(engine::testing::kFocusTimerId);

json resource(const std::string& type, const std::string& id, json attributes) {
  return {{"type", type}, {"id", id}, {"attributes", std::move(attributes)}};
}
std::string listed(std::vector<json> data) {
  return json{{"data", std::move(data)}}.dump();
}
std::string single(json data) {
  return json{{"data", std::move(data)}}.dump();
}
json info_localization(const std::string& name) {
  return resource("appInfoLocalizations", "ail-1",
                  {{"locale", "en-US"}, {"name", name}, {"subtitle", "Deep work"}});
}

// The shown top-level window of the display titled `title`; 0 when none is.
Window shown_window(Display* display, const std::string& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return 0;
  }
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    char* name = nullptr;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

class ConsoleWindow : public DesktopWindow {
 protected:
  ConsoleWindow() {
    using namespace engine::testing;
    keyring_started_ = keyring_.start(PrivateKeyring::User::ChildrenOnly);
    stores_.on("GET", std::string(kLookupPath), {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kAppStoreSearchPath), {{200, search_answer({})}});
    const json app = resource("apps", kAppId, {{"name", "Focus Timer"}, {"bundleId", "com.calm"}});
    stores_.on("GET", "/asc/v1/apps", {{200, listed({app})}});
    stores_.on("GET", "/asc/v1/apps/" + kAppId, {{200, single(app)}});
    stores_.on(
        "GET", "/asc/v1/apps/" + kAppId + "/appInfos",
        {{200, listed({resource("appInfos", "info-1", {{"state", "PREPARE_FOR_SUBMISSION"}})})}});
    stores_.on("GET", "/asc/v1/apps/" + kAppId + "/appStoreVersions",
               {{200, listed({resource("appStoreVersions", "ver-1",
                                       {{"versionString", "1.1"},
                                        {"platform", "IOS"},
                                        {"appVersionState", "PREPARE_FOR_SUBMISSION"}})})}});
    stores_.on("GET", "/asc/v1/appInfos/info-1/appInfoLocalizations",
               {{200, listed({info_localization("Focus Timer")})}});
    stores_.on("GET", "/asc/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
               {{200, listed({resource("appStoreVersionLocalizations", "vl-1",
                                       {{"locale", "en-US"},
                                        {"keywords", "focus,timer"},
                                        {"description", "Read from the console."}})})}});
    stores_.on("PATCH", "/asc/v1/appInfoLocalizations/ail-1",
               {{200, single(info_localization("Focus Timer Pro"))}});
  }

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  void SetUp() override {
    ASSERT_TRUE(keyring_started_) << "the console window test needs gnome-keyring and "
                                     "dbus-daemon (scripts/install-deps.sh installs them): "
                                  << keyring_started_.error();
    DesktopWindow::SetUp();
  }

  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_TEST_STORE_HOST=" + stores_.base_url()};
  }

  std::string field(std::string_view label) const {
    return std::string(kAscForm) + "//div[@class='field'][.//label[normalize-space()='" +
           std::string(label) + "']]//input";
  }

  // Settings › Store consoles, the App Store Connect form filled and sent
  // as a user would; the account is then listed.
  void connect_from_settings() {
    ASSERT_TRUE(click("//button[normalize-space()='Skip setup']"));
    ASSERT_TRUE(click("//aside//button[@class='navBtn'][starts-with(@title,'Settings')]"));
    ASSERT_TRUE(click(
        "//nav[@aria-label='Settings sections']//button[normalize-space()='Store consoles']"));
    const auto key_file = files_.path() / (std::string("AuthKey_") + kKeyId + ".p8");
    std::ofstream(key_file) << kAuthKeyPem;
    ASSERT_TRUE(type_into(std::string(kAscForm) + "//input[@type='file']", key_file.string()));
    // The key id comes from the file's name.
    ASSERT_TRUE(
        wait_until("document.querySelector('form[aria-label=\"Connect App Store "
                   "Connect\"]')?.innerText.includes('Key loaded')"));
    ASSERT_TRUE(type_into(field("Issuer ID"), kIssuerId));
    screenshot("window-settings-consoles-apple-light-1360x860");
    ASSERT_TRUE(
        click(std::string(kAscForm) + "//button[normalize-space()='Connect App Store Connect']"));
    const std::string accounts =
        "(document.querySelector('section[aria-label=\"Connected accounts\"]')?.innerText ?? '')";
    ASSERT_TRUE(wait_until(accounts + ".includes('" + kKeyId + "')"))
        << run_in_page("return document.querySelector('.settingsContent')?.innerText ?? null;");
    EXPECT_EQ(run_in_page("return document.body.innerText.includes('App Store Connect is "
                          "connected.');"),
              true);
    EXPECT_EQ(run_in_page("return document.body.innerText.includes('PRIVATE KEY');"), false);
    screenshot("window-settings-consoles-connected-light-1360x860");
  }

  // Focus Timer added as an own app, its listing read from the console,
  // and an option with a new title chosen, as an AI client would ask.
  void add_focus_timer_with_a_chosen_title() {
    const auto ok = [&](std::string_view tag, const json& fields) {
      const json reply = send_through_bridge(tag, fields);
      EXPECT_TRUE(reply.contains("result")) << tag << ": " << reply;
      return reply.value("result", json());
    };
    ok("project.add", {{"store", "apple"}, {"appIdOrUrl", kAppId}, {"kind", "mine"}});
    EXPECT_EQ(ok("wait", {{"timeoutMs", 60000}})["idle"], true);
    const json listing = {{"locale", "en-US"}, {"title", "Focus Timer Pro"}};
    ok("optimizer.option.add", {{"projectId", "1"}, {"listing", listing}});
    ok("optimizer.choose",
       {{"projectId", "1"}, {"optionId", "opt-1"}, {"corePhrases", {"focus timer"}}});
  }

  // An agent's publish, sent on a thread of its own: the bridge answers
  // once the user has.
  std::future<json> publish_as_an_agent() {
    return std::async(std::launch::async, [this] {
      return send_through_bridge("optimizer.publish",
                                 {{"projectId", "1"}, {"versionString", "1.1"}});
    });
  }

  // Waits for the question's dialog, other than `earlier`; 0 when none has
  // shown within a minute.
  Window dialog(Window earlier = 0) {
    Display* display = gdk_x11_get_default_xdisplay();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const Window shown = shown_window(display, kDialogTitle);
      if (shown && shown != earlier) return shown;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }

  // Alt and the button's mnemonic letter on the dialog, as the keyboard
  // sends them.
  static void press_button(Window window, KeySym letter) {
    Display* display = gdk_x11_get_default_xdisplay();
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode key = XKeysymToKeycode(display, letter);
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XFlush(display);
  }

  // The listing patches the fake App Store Connect received.
  std::vector<std::string> patches() const {
    std::vector<std::string> bodies;
    for (const auto& request : stores_.requests()) {
      if (request.method == "PATCH") bodies.push_back(request.path + " " + request.body);
    }
    return bodies;
  }

  fakes::TempDir files_;
  PrivateKeyring keyring_;
  std::expected<void, std::string> keyring_started_;
  fakes::FakeServer stores_;
};

TEST_F(ConsoleWindow, AnAgentsPublishIsSentOnlyWhenTheUserChoosesPublish) {
  connect_from_settings();
  add_focus_timer_with_a_chosen_title();

  auto refused = publish_as_an_agent();
  const Window first = dialog();
  ASSERT_NE(first, 0u) << "no question on the screen";
  press_button(first, XK_d);
  const json no = refused.get();
  EXPECT_EQ(no.value(json::json_pointer("/error/data/code"), ""), "not_approved") << no;
  EXPECT_EQ(no.value(json::json_pointer("/error/message"), ""),
            "the user did not approve this publish in the app");

  auto approved = publish_as_an_agent();
  const Window second = dialog(first);
  ASSERT_NE(second, 0u) << "no second question on the screen";
  press_button(second, XK_p);
  const json yes = approved.get();
  EXPECT_TRUE(yes.contains("result")) << yes;
  EXPECT_EQ(send_through_bridge("wait", {{"timeoutMs", 60000}})["result"]["idle"], true);

  const auto sent = patches();
  ASSERT_EQ(sent.size(), 1u) << "the refused publish sent nothing, the approved one its title";
  EXPECT_NE(sent[0].find("/asc/v1/appInfoLocalizations/ail-1"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("\"name\":\"Focus Timer Pro\""), std::string::npos) << sent[0];
}

TEST_F(ConsoleWindow, TheStudiosPublishStepSendsTheChosenListing) {
  connect_from_settings();
  add_focus_timer_with_a_chosen_title();

  // The user's own publish, from the studio: the page's dialog is the
  // confirmation, so no question of the desktop's shows.
  ASSERT_TRUE(
      click("//nav[@aria-label='Main']//button[.//span[normalize-space()='Listing "
            "studio']]"));
  ASSERT_TRUE(click("//main//button[normalize-space()='Publish'][not(@disabled)]"));
  const std::string box =
      "//*[@role='dialog'][.//h2[normalize-space()='Publish to App Store Connect']]";
  // The console's editable version is filled in.
  ASSERT_TRUE(wait_until("document.querySelector('[role=\"dialog\"] input')?.value === '1.1'"));
  ASSERT_TRUE(click(box + "//button[normalize-space()='Publish'][not(@disabled)]"));
  ASSERT_TRUE(wait_until("!document.querySelector('[role=\"dialog\"]')"));
  EXPECT_EQ(send_through_bridge("wait", {{"timeoutMs", 60000}})["result"]["idle"], true);

  const auto sent = patches();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("/asc/v1/appInfoLocalizations/ail-1"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("\"name\":\"Focus Timer Pro\""), std::string::npos) << sent[0];
}

}  // namespace
}  // namespace desktop_window
