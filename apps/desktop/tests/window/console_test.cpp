// A developer-console account in the real window: connected from Settings
// against a fake App Store Connect, an own app set up from its console
// listing, and an AI agent's publish put to the user in the desktop's
// dialog, answered with the keyboard under the virtual X server: "Publish"
// sends the listing, "Don't publish" sends nothing. A publish the console
// refuses says why in the jobs list. The app's store analytics come from
// the same fake console's reports.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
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

constexpr char kKeyId[] = "ABCDE12345";
constexpr char kIssuerId[] = "57246542-96fe-1a63-e053-0824d011072a";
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

// X errors of the calls in its scope are caught rather than ending the
// test program: a window listed a moment ago may be gone by the next call
// (the question before closes while the next one opens).
class XErrorTrap {
 public:
  XErrorTrap() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
  ~XErrorTrap() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
};

// The shown top-level window of the display titled `title`; 0 when none is.
Window shown_window(Display* display, const std::string& title) {
  const XErrorTrap trap;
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
    // The set-up screen leaves on the settings' next read: a click before
    // that lands on the leaving screen.
    ASSERT_TRUE(
        wait_until("![...document.querySelectorAll('button')].some((b) => "
                   "b.textContent.trim() === 'Skip setup')"));
    ASSERT_TRUE(click("//aside//button[@class='navBtn'][starts-with(@title,'Settings')]"));
    ASSERT_TRUE(click(
        "//nav[@aria-label='Settings sections']//button[normalize-space()='Store consoles']"));
    const auto key_file = files_.path() / (std::string("AuthKey_") + kKeyId + ".p8");
    std::ofstream(key_file) << kAscAuthKeyPem;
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
    const XErrorTrap trap;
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

  // Opens the studio's publish dialog, its editable version filled in.
  // The page's dialog is the confirmation, so no question of the
  // desktop's shows.
  void open_the_studios_publish() {
    ASSERT_TRUE(
        click("//nav[@aria-label='Main']//button[.//span[normalize-space()='Listing "
              "studio']]"));
    ASSERT_TRUE(click("//main//button[normalize-space()='Publish'][not(@disabled)]"));
    ASSERT_TRUE(wait_until("document.querySelector('[role=\"dialog\"] input')?.value === '1.1'"))
        << run_in_page("return document.querySelector('[role=\"dialog\"]')?.innerText ?? null;");
  }

  // Publishes from the open dialog, which closes; the job then ends.
  void publish_from_the_dialog() {
    ASSERT_TRUE(
        click("//*[@role='dialog'][.//h2[normalize-space()='Publish to App Store Connect']]"
              "//button[normalize-space()='Publish'][not(@disabled)]"));
    ASSERT_TRUE(wait_until("!document.querySelector('[role=\"dialog\"]')"));
    EXPECT_EQ(send_through_bridge("wait", {{"timeoutMs", 60000}})["result"]["idle"], true);
  }

  // Publishes from the open dialog: one patch, the chosen title's.
  void publish_and_expect_the_chosen_title() {
    ASSERT_NO_FATAL_FAILURE(publish_from_the_dialog());
    const auto sent = patches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("/asc/v1/appInfoLocalizations/ail-1"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\"name\":\"Focus Timer Pro\""), std::string::npos) << sent[0];
  }

  // App Store Connect's daily analytics reports of Focus Timer: one
  // engagement and one downloads report, each with one instance of the
  // day before yesterday (UTC) served as plain text.
  void serve_analytics_reports() {
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                     std::chrono::days(2);
    const std::chrono::year_month_day ymd(day);
    char date_text[16];
    std::snprintf(date_text, sizeof date_text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    const std::string date = date_text;
    stores_.on("GET", "/asc/v1/apps/" + kAppId + "/analyticsReportRequests",
               {{200, listed({resource("analyticsReportRequests", "req-1",
                                       {{"stoppedDueToInactivity", false}})})}});
    stores_.on(
        "GET", "/asc/v1/analyticsReportRequests/req-1/reports",
        {{200,
          listed({resource("analyticsReports", "r-en",
                           {{"name", "App Store Discovery and Engagement Standard"}}),
                  resource("analyticsReports", "r-dl", {{"name", "App Downloads Standard"}})})}});
    const std::pair<std::string, std::string> files[] = {
        {"r-en", "Date\tApp Name\tEvent\tSource Type\tTerritory\tCounts\n" + date +
                     "\tFocus Timer\tImpression\tApp Store Search\tUS\t1200\n" + date +
                     "\tFocus Timer\tPage view\tApp Store Search\tUS\t300\n" + date +
                     "\tFocus Timer\tImpression\tApp Store Browse\tGB\t400\n" + date +
                     "\tFocus Timer\tPage view\tApp Store Browse\tGB\t100\n"},
        {"r-dl", "Date\tDownload Type\tSource Type\tTerritory\tCounts\n" + date +
                     "\tFirst-time download\tApp Store Search\tUS\t42\n" + date +
                     "\tFirst-time download\tApp Store Browse\tGB\t8\n"},
    };
    for (const auto& [report, file] : files) {
      const std::string instance = report + "-1";
      stores_.on(
          "GET", "/asc/v1/analyticsReports/" + report + "/instances",
          {{200,
            listed({resource("analyticsReportInstances", instance, {{"processingDate", date}})})}});
      stores_.on("GET", "/asc/v1/analyticsReportInstances/" + instance + "/segments",
                 {{200, listed({resource("analyticsReportSegments", instance + "-s0",
                                         {{"url", stores_.url("/files/" + instance)}})})}});
      stores_.on("GET", "/files/" + instance, {{200, file}});
    }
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
  ASSERT_NO_FATAL_FAILURE(open_the_studios_publish());
  publish_and_expect_the_chosen_title();
}

// An app added before its console account: connecting the account binds
// it (its store app is one the key sees), so the studio's Publish sends the
// listing with no other step in between.
TEST_F(ConsoleWindow, AnAppAddedBeforeItsAccountPublishesOnceTheAccountIsConnected) {
  add_focus_timer_with_a_chosen_title();
  connect_from_settings();
  const std::string accounts =
      "(document.querySelector('section[aria-label=\"Connected accounts\"]')?.innerText ?? '')";
  ASSERT_TRUE(wait_until(accounts + ".includes('1 app linked')"))
      << run_in_page("return " + accounts + ";");
  // Named in words, not by the key and the issuer's id.
  EXPECT_EQ(run_in_page("return " + accounts + ".includes('App Store Connect key " +
                        std::string(kKeyId) + "');"),
            true);
  screenshot_all_looks("window-settings-consoles-linked", accounts + ".includes('1 app linked')");

  ASSERT_NO_FATAL_FAILURE(open_the_studios_publish());
  screenshot_all_looks("window-publish-after-connect",
                       "document.querySelector('[role=\"dialog\"] input')?.value === '1.1'");
  publish_and_expect_the_chosen_title();
}

// Failed jobs say why in the jobs list, in the engine's words: a
// popularity fetch with no source connected, and a publish whose new name
// App Store Connect refused.
TEST_F(ConsoleWindow, TheJobsListShowsWhyAPopularityFetchAndAPublishFailed) {
  connect_from_settings();
  add_focus_timer_with_a_chosen_title();
  const json refusal = {
      {"errors", json::array({{{"status", "409"},
                               {"code", "ENTITY_ERROR.ATTRIBUTE.INVALID"},
                               {"title", "An attribute value is invalid."},
                               {"detail", "The name can't include the word Pro."}}})}};
  stores_.on("PATCH", "/asc/v1/appInfoLocalizations/ail-1",
             {{409, refusal.dump(), {{"Content-Type", "application/json"}}}});
  ASSERT_NO_FATAL_FAILURE(open_the_studios_publish());
  ASSERT_NO_FATAL_FAILURE(publish_from_the_dialog());
  EXPECT_EQ(send_through_bridge("popularity.fetch", {{"projectId", "1"}})["result"], nullptr);
  EXPECT_EQ(send_through_bridge("wait", {{"timeoutMs", 60000}})["result"]["idle"], true);

  ASSERT_TRUE(
      click("//div[contains(@class, 'navFoot')]//button[.//span[normalize-space()='Jobs']]"));
  const std::string failed =
      "[...document.querySelectorAll('li[data-status=\"failed\"] .jobFailure')]"
      ".map((f) => f.innerText.trim()).sort()";
  const std::string both = "JSON.stringify(" + failed +
                           ") === JSON.stringify(['Connect Apple Ads or Google Ads (or import a "
                           "file) first.', 'Some locales failed: en-US: App Store Connect API "
                           "error 409: The name can\\'t include the word Pro.'])";
  ASSERT_TRUE(wait_until(both)) << run_in_page("return " + failed + ";");
  // The engine's words are the reason, so nothing hides behind Details.
  EXPECT_EQ(run_in_page("return document.querySelectorAll('li[data-status=\"failed\"] "
                        ".errorDetails').length;"),
            0);
  screenshot_all_looks("window-jobs-failed-reasons", both);
}

// The view asks for a refresh of an app never imported; the figures of the
// console's reports then fill it.
TEST_F(ConsoleWindow, TheAnalyticsViewDrawsTheFiguresOfTheConsolesReports) {
  connect_from_settings();
  serve_analytics_reports();
  const json added = send_through_bridge(
      "project.add", {{"store", "apple"}, {"appIdOrUrl", kAppId}, {"kind", "mine"}});
  ASSERT_TRUE(added.contains("result")) << added;
  EXPECT_EQ(send_through_bridge("wait", {{"timeoutMs", 60000}})["result"]["idle"], true);

  ASSERT_TRUE(
      click("//nav[@aria-label='Main']//button[.//span[normalize-space()='Store analytics']]"));
  const std::string tile =
      "document.querySelector('#main [role=\"group\"][aria-label=\"Downloads\"]')";
  ASSERT_TRUE(wait_until("(" + tile + "?.innerText ?? '').includes('50')"))
      << run_in_page("return document.querySelector('#main')?.innerText ?? null;");
  const json shown = run_in_page(
      "const main = document.querySelector('#main');"
      "const tile = (name) => main.querySelector(`[role=\"group\"][aria-label=\"${name}\"]`)"
      "  ?.querySelector('.analyticsTileValue')?.textContent;"
      "const rows = (name) => [...(main.querySelector(`section[aria-label=\"${name}\"]`)"
      "  ?.querySelectorAll('tbody tr') ?? [])].map((r) => r.innerText.replace(/\\s+/g, ' "
      "').trim());"
      "return {impressions: tile('Impressions'), views: tile('Product page views'),"
      "  downloads: tile('Downloads'), conversion: tile('Conversion rate'),"
      "  sources: rows('Downloads by source'), countries: rows('Conversion by country'),"
      "  chart: main.querySelectorAll('svg[role=\"img\"] polyline').length};");
  EXPECT_EQ(shown["impressions"], "1.6K") << shown;
  EXPECT_EQ(shown["views"], "400") << shown;
  EXPECT_EQ(shown["downloads"], "50") << shown;
  EXPECT_EQ(shown["conversion"], "12.5%") << shown;
  EXPECT_EQ(shown["sources"], json({"App Store search 1.2K 42", "Browse 400 8"})) << shown;
  EXPECT_EQ(shown["countries"], json({"United States 300 42 14%", "United Kingdom 100 8 8%"}))
      << shown;
  EXPECT_EQ(shown["chart"], 2) << shown;
  screenshot("window-analytics-light-1360x860");
  resize(1024, 640);
  EXPECT_TRUE(page_size_becomes(1024, 640));
  screenshot("window-analytics-light-1024x640");
  EXPECT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", "dark"}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until("document.documentElement.dataset.theme === 'dark'"));
  screenshot("window-analytics-dark-1024x640");
  resize(1360, 860);
  EXPECT_TRUE(page_size_becomes(1360, 860));
  screenshot("window-analytics-dark-1360x860");
}

}  // namespace
}  // namespace desktop_window
