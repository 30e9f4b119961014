// The main road in the real window on the real engine, with the App Store
// played by a fake host on 127.0.0.1: search for an app and add it, add a
// keyword, run a check while its status line moves, and read the app's
// rank in the heat map and the keyword's details with their chart; a check
// whose every search fails shows as failed, in place and in the jobs list;
// a keyword list is imported from a file. Then the AI's road: with a fake
// Claude Code program as the user's agent, an added app gets its first
// keywords from it; and the listing studio's road, from the live listing to
// a chosen, localised listing with long copy, where a failed drafting run
// and a refused copy draft say why, and the screenshot captions and event
// texts written, edited and saved in its Copy step.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/fake_claude.h"
#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using namespace std::chrono_literals;
using engine::testing::kFocusTimerId;

constexpr char kSetupReady[] = "document.querySelector('nav[aria-label=\"Setup steps\"]') !== null";
constexpr char kFrameReady[] = "document.querySelector('nav[aria-label=\"Main\"]') !== null";
constexpr char kDarkBackground[] =
    "getComputedStyle(document.body).backgroundColor === 'rgb(32, 33, 36)'";

std::string nav_button(std::string_view label) {
  return "//nav[@aria-label='Main']//button[.//span[normalize-space()='" + std::string(label) +
         "']]";
}

std::string button(std::string_view text) {
  return "//button[normalize-space()='" + std::string(text) + "']";
}

std::string shown(std::string_view selector) {
  return "document.querySelector('" + std::string(selector) + "') !== null";
}

class RoadWindow : public DesktopWindow {
 protected:
  RoadWindow() {
    using namespace engine::testing;
    // The search and the lookup find Focus Timer; its product page names it.
    stores_.on("GET", "/search", {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kLookupPath), {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Timers.")}});
    // Every store search lists it second.
    stores_.on("GET", std::string(kAppStoreSearchPath), {{200, focus_timer_search()}});
  }

  static std::string focus_timer_search() {
    return engine::testing::search_answer(
        {"111", std::string(engine::testing::kFocusTimerId), "333"});
  }

  std::vector<std::string> more_env() const override {
    return {"VANTORIUM_TEST_STORE_HOST=" + stores_.base_url()};
  }

  // Set-up is its own road; here it is finished through the bridge with
  // `settings` besides.
  void finish_setup(nlohmann::json settings) {
    ASSERT_TRUE(wait_until(kSetupReady));
    settings["onboarded"] = true;
    ASSERT_EQ(send_through_bridge("settings.save", {{"settings", settings}})["result"], nullptr);
    ASSERT_TRUE(wait_until(kFrameReady));
  }

  // Finds Focus Timer from the Apps view and adds it; `results_shot`, when
  // given, names the screenshot of the search results.
  void add_focus_timer(std::string_view results_shot) {
    ASSERT_TRUE(click(nav_button("Apps")));
    ASSERT_TRUE(click("(" + button("Add app") + ")[1]"));
    ASSERT_TRUE(type_into("//input[@data-search-field]", "focus timer"));
    ASSERT_TRUE(wait_until(shown("ul[aria-label=\"Search results\"]")));
    if (!results_shot.empty()) screenshot(std::string(results_shot));
    ASSERT_TRUE(click("//button[@aria-label='Add Focus Timer']"));
    ASSERT_TRUE(wait_until("document.querySelector('[role=\"dialog\"]') === null"));
  }

  // Adds `phrase` to the current app from the Keywords view.
  void add_keyword(const std::string& phrase) {
    ASSERT_TRUE(click(nav_button("Keywords")));
    ASSERT_TRUE(type_into("//input[@aria-label='New keyword']", phrase));
    ASSERT_TRUE(click(button("Add keyword")));
    ASSERT_TRUE(wait_until(shown("[data-keyword=\"" + phrase + "\"]")));
  }

  fakes::FakeServer stores_;
};

TEST_F(RoadWindow, AddsAnAppAndAKeywordChecksItAndShowsTheRank) {
  // Searches slow enough to watch the check.
  stores_.on("GET", std::string(engine::testing::kAppStoreSearchPath),
             {{200, focus_timer_search(), {}, 1500ms}});
  // One market, so the check stays short.
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer("window-road-search-light-1360x860"));

  ASSERT_NO_FATAL_FAILURE(add_keyword("focus timer"));
  screenshot("window-road-keywords-light-1360x860");
  // Keyword files can be imported into the app from here.
  EXPECT_EQ(run_in_page("return [...document.querySelectorAll('button')].some("
                        "(b) => b.innerText.trim() === 'Import keywords');"),
            true);

  ASSERT_TRUE(click(nav_button("Rankings")));
  ASSERT_TRUE(click(button("Run check")));
  // The check ends with the app's rank in the heat map. Its progress shows
  // while the slow search runs; on a busy machine a poll can miss that, so
  // the rank counts too.
  const std::string ranked_cell =
      "//*[@role='gridcell'][starts-with(@aria-label, 'focus timer in US: rank 2')]";
  const std::string ranked = "document.evaluate(\"" + ranked_cell +
                             "\", document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)"
                             ".singleNodeValue !== null";
  ASSERT_TRUE(wait_until(shown(".jobStatus [role=\"progressbar\"]") + " || " + ranked));
  screenshot("window-road-check-light-1360x860");
  ASSERT_TRUE(wait_until(ranked));
  EXPECT_TRUE(wait_until("document.querySelector('.jobStatus') === null"));
  screenshot("window-road-heatmap-light-1360x860");

  ASSERT_TRUE(click(ranked_cell));
  ASSERT_TRUE(wait_until(shown(".popover [role=\"img\"][aria-label^=\"Rank history\"]")));
  screenshot("window-road-popover-light-1360x860");

  ASSERT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", "dark"}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until(kDarkBackground));
  screenshot("window-road-popover-dark-1360x860");
  ASSERT_TRUE(click("//button[@aria-label='Close details']"));
  screenshot("window-road-heatmap-dark-1360x860");
}

TEST_F(RoadWindow, ACheckWhoseSearchesAllFailSaysSoAndClaimsNoCheck) {
  // The store answers no search from the start, so no check of the app can
  // race the change (the app is found through the search API, not this).
  stores_.on("GET", std::string(engine::testing::kAppStoreSearchPath), {{404}});
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));
  ASSERT_NO_FATAL_FAILURE(add_keyword("focus timer"));

  ASSERT_TRUE(click(nav_button("Rankings")));
  ASSERT_TRUE(click(button("Run check")));
  // The status line turns into an error line, a toast says why and what
  // to do, and the head does not claim a check.
  ASSERT_TRUE(wait_until(shown(".jobStatusFailed")));
  EXPECT_TRUE(wait_until(shown(".toastError")));
  // The head redraws from the next snapshot, which can land after the toast.
  EXPECT_TRUE(
      wait_until("document.querySelector('#main .pageLead')?.textContent"
                 ".includes('checked never') === true"));
  screenshot("window-failed-check-light-1360x860");

  ASSERT_TRUE(
      click("//div[contains(@class, 'navFoot')]//button[.//span[normalize-space()='Jobs']]"));
  ASSERT_TRUE(wait_until(shown("li[data-status=\"failed\"] .errorDetails")));
  screenshot("window-failed-check-jobs-light-1360x860");
}

// A keyword list imported into the app: the file chooser answers the
// test's file, the engine previews it and the import job adds its phrases.
class ImportWindow : public RoadWindow {
 protected:
  ImportWindow() {
    std::ofstream(list_) << "Keyword,Country,Popularity\n"
                            "pomodoro timer,us,41\n"
                            "Study   Timer,us,35\n"
                            "minuteur,fr,20\n"
                            "deep work,,12\n";
  }

  std::vector<std::string> more_env() const override {
    std::vector<std::string> env = RoadWindow::more_env();
    env.push_back("VANTORIUM_TEST_PICK_FILE=" + list_.string());
    return env;
  }

  fakes::TempDir files_;
  std::filesystem::path list_ = files_.path() / "keywords.csv";
};

TEST_F(ImportWindow, AKeywordListIsPreviewedAndImportedIntoTheApp) {
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));
  ASSERT_TRUE(click(nav_button("Keywords")));
  // The app is set up and its first check is over, so what follows is the
  // import's alone.
  ASSERT_TRUE(
      wait_until("document.body.innerText.includes('Focus Timer') && "
                 "document.querySelector('.jobStatus') === null"));
  ASSERT_TRUE(click(button("Import keywords")));
  // A click on the drop zone asks the program's picker, whose file comes
  // with its path: no second pick before the import.
  ASSERT_TRUE(click("//div[@role='dialog']//label[contains(@class, 'drop')]"));
  // The engine's preview: four rows, every phrase of the file.
  ASSERT_TRUE(wait_until(shown(".importPreview")))
      << run_in_page("return document.querySelector('[role=\"dialog\"]')?.innerText ?? null;");
  EXPECT_EQ(run_in_page("return document.querySelector('.importPreview p').textContent;"),
            "4 rows · 4 keywords");
  screenshot("window-import-preview-light-1360x860");

  ASSERT_TRUE(click(button("Import 4 keywords")));
  // The phrases of the app's market arrive as keywords; France's does not.
  for (const std::string phrase : {"pomodoro timer", "study timer", "deep work"}) {
    ASSERT_TRUE(wait_until(shown("[data-keyword=\"" + phrase + "\"]"))) << phrase;
  }
  EXPECT_EQ(run_in_page("return document.querySelector('[data-keyword=\"minuteur\"]') === null;"),
            true);
  // Each shows its popularity from the file, however the file spelled it.
  EXPECT_TRUE(wait_until(
      "document.querySelector('[data-keyword=\"study timer\"]').innerText.includes('35')"));
  EXPECT_TRUE(wait_until("document.querySelector('.jobStatus') === null"));
  screenshot("window-import-keywords-light-1360x860");
}

// The road with an AI agent: the fake Claude Code program is the only
// agent the program can find.
class AiRoadWindow : public RoadWindow {
 protected:
  std::vector<std::string> more_env() const override {
    std::vector<std::string> env = RoadWindow::more_env();
    std::ranges::copy(claude_.environment(), std::back_inserter(env));
    // The stores' real spacing between requests only prolongs the agent's
    // jobs here (a check is watched on the plain road).
    env.push_back("VANTORIUM_TEST_WAIT_SCALE=0");
    return env;
  }

  engine::testing::FakeClaude claude_;
};

TEST_F(AiRoadWindow, AnAddedAppGetsItsFirstKeywordsFromTheAgent) {
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"aiProvider", "claude_code"},
                    {"defaultMarkets", {{"apple", {"us", "de"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));

  // The app's set-up asks the agent for its first keywords: the phrases
  // its listing covers and new ideas, each with its German phrase.
  ASSERT_TRUE(click(nav_button("Keywords")));
  for (const std::string& idea : engine::testing::FakeClaude::suggested_ideas()) {
    ASSERT_TRUE(wait_until(shown("[data-keyword=\"" + idea + "\"]"))) << idea;
  }
  EXPECT_TRUE(wait_until("document.querySelector('.jobStatus') === null"));
  const std::string idea = engine::testing::FakeClaude::suggested_ideas().front();
  ASSERT_TRUE(click("//button[@aria-label='Expand " + idea + " by market']"));
  const std::string german = engine::testing::FakeClaude::german(idea);
  // Each market's phrase is an editable field.
  ASSERT_TRUE(
      wait_until("Array.from(document.querySelectorAll('.phraseEditor input'))"
                 ".some((field) => field.value === '" +
                 german + "')"))
      << german;
  screenshot("window-road-ai-keywords-light-1360x860");

  ASSERT_TRUE(click(button("Suggest keywords")));
  ASSERT_TRUE(wait_until(shown("[role=\"dialog\"]")));
  screenshot("window-road-ai-suggest-light-1360x860");
}

// A new user on the first-run steps: the agent reads "Ready" and the user
// continues without choosing it. It is the one in use all the same (the
// step says so), the steps left alone read as skipped, both stores start
// with markets, and the app added at the end gets its first keywords.
TEST_F(AiRoadWindow, AUserWhoSeesReadyAndContinuesGetsSuggestionsForTheAddedApp) {
  ASSERT_TRUE(wait_until(kSetupReady));
  const std::string card = "//article[@aria-label='Claude Code']";
  ASSERT_TRUE(click(card + "//button[normalize-space()='Check again']"));
  ASSERT_TRUE(wait_until(
      "/Ready/.test(document.querySelector('article[aria-label=\"Claude Code\"]')?.innerText ?? "
      "'')"));
  const std::string note = "document.querySelector('.setupNote')?.innerText ?? ''";
  ASSERT_TRUE(wait_until("(" + note + ").startsWith('Claude Code is ready.')"))
      << run_in_page("return " + note + ";");
  screenshot_all_looks("window-setup-ai-ready-note",
                       "(" + note + ").startsWith('Claude Code is ready.')");

  for (int step = 0; step < 3; ++step) ASSERT_TRUE(click(button("Continue")));
  // Left without a connection, the console and popularity steps read as
  // skipped; the AI step as done.
  const std::string marks =
      "[...document.querySelectorAll('nav[aria-label=\"Setup steps\"] .setupStep')]"
      ".map((s) => s.className.includes('skipped') ? 'skipped' : s.className.includes('done') ? "
      "'done' : '').join(',')";
  ASSERT_TRUE(wait_until("(" + marks + ") === 'done,skipped,skipped,'"))
      << run_in_page("return " + marks + ";");
  // Google Play starts with markets too, and the step says so.
  ASSERT_TRUE(wait_until(
      "document.body.innerText.includes('App Store: 1 market \u00b7 Google Play: 1 market')"));
  screenshot("window-setup-markets-light-1360x860");
  ASSERT_TRUE(click(button("Save and add an app")));
  ASSERT_TRUE(wait_until(shown("[role=\"dialog\"]")));
  EXPECT_EQ(run_in_page("return document.querySelector('[role=\"dialog\"] .marketsBlock')"
                        "?.innerText.includes('Tracking 1 market') ?? false;"),
            true);
  ASSERT_TRUE(type_into("//input[@data-search-field]", "focus timer"));
  ASSERT_TRUE(click("//button[@aria-label='Add Focus Timer']"));
  ASSERT_TRUE(wait_until("document.querySelector('[role=\"dialog\"]') === null"));

  ASSERT_TRUE(click(nav_button("Keywords")));
  for (const std::string& idea : engine::testing::FakeClaude::suggested_ideas()) {
    ASSERT_TRUE(wait_until(shown("[data-keyword=\"" + idea + "\"]"))) << idea;
  }
  const nlohmann::json snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})");
  EXPECT_EQ(snapshot.value(nlohmann::json::json_pointer("/ok/settings/aiProvider"), ""),
            "claude_code")
      << snapshot;
  ASSERT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", "dark"}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until(kDarkBackground));
  screenshot("window-road-ready-keywords-dark-1360x860");
}

// The listing studio's road runs as an entry of its own.
class StudioRoadWindow : public AiRoadWindow {};

TEST_F(StudioRoadWindow, GoesFromTheLiveListingToAChosenLocalisedListingWithLongCopy) {
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"aiProvider", "claude_code"},
                    {"defaultMarkets", {{"apple", {"us", "de"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));
  // The app's first keywords come from the agent before the studio starts.
  ASSERT_TRUE(click(nav_button("Keywords")));
  const std::string idea = engine::testing::FakeClaude::suggested_ideas().front();
  ASSERT_TRUE(wait_until(shown("[data-keyword=\"" + idea + "\"]")));
  ASSERT_TRUE(wait_until("document.querySelector('.jobStatus') === null"));
  // The agent scouts "rain sounds" as a new phrase: the app does not track
  // it yet.
  const nlohmann::json rain = run_in_page(
      "const board = await window.__VANTORIUM__.invoke('get_board', {projectId: '1'});"
      "return board.sections.flatMap((s) => s.rows).find((r) => r.label === 'rain sounds')"
      ".keywordId;");
  ASSERT_TRUE(rain.is_string()) << rain.dump();
  ASSERT_EQ(send_through_bridge("keyword.remove", {{"id", rain}})["result"], nullptr);

  ASSERT_TRUE(click(nav_button("Listing studio")));
  ASSERT_TRUE(wait_until(shown("section[aria-labelledby] textarea")));
  // This build publishes: the view offers it.
  EXPECT_EQ(run_in_page("return [...document.querySelectorAll('#main button')].some("
                        "(b) => b.innerText.trim() === 'Publish');"),
            true);
  screenshot("window-studio-start-light-1360x860");

  // A drafting run whose agent fails says so, with the agent's words.
  claude_.refuse("compose", "Claude AI usage limit reached");
  ASSERT_TRUE(click(button("Draft options")));
  const std::string failed_box = "[role=\"alert\"][aria-label=\"Drafting options failed\"]";
  ASSERT_TRUE(wait_until(shown(failed_box), std::chrono::minutes(3)));
  screenshot("window-studio-draft-failed-light-1360x860");

  claude_.answer_again("compose");
  ASSERT_TRUE(click("//*[@aria-label='Drafting options failed']" + button("Retry")));
  ASSERT_TRUE(wait_until(shown("[role=\"tablist\"][aria-label=\"Listing options to view\"]"),
                         std::chrono::minutes(3)));
  EXPECT_TRUE(wait_until("document.querySelector('" + failed_box + "') === null"));
  const std::string first_title = engine::testing::FakeClaude::option_titles().front();
  ASSERT_TRUE(
      wait_until("document.querySelector('article').innerText.includes('" + first_title + "')"));
  screenshot("window-studio-options-light-1360x860");

  // Choose the recommended option with "sleep" alone as its core phrase,
  // the one the agent has local candidates for.
  ASSERT_TRUE(click("//article//button[starts-with(normalize-space(), 'Use this option')]"));
  ASSERT_TRUE(wait_until(shown("[role=\"dialog\"] fieldset input")));
  run_in_page(
      "for (const row of document.querySelectorAll('[role=\"dialog\"] fieldset label')) {"
      "  const box = row.querySelector('input');"
      "  if (box.checked !== (row.querySelector('span').textContent === 'sleep')) box.click();"
      "}");
  ASSERT_TRUE(
      wait_until("document.querySelector('[role=\"dialog\"]').innerText.includes('1 of 4 "
                 "picked')"));
  screenshot("window-studio-choose-light-1360x860");
  ASSERT_TRUE(click(button("Use these phrases")));
  ASSERT_TRUE(wait_until(shown("section[aria-label=\"Localization\"]")));

  ASSERT_TRUE(click(button("Adapt for 1 market")));
  const std::string german = "[role=\"group\"][aria-label=\"Locale de-DE\"]";
  ASSERT_TRUE(
      wait_until("document.querySelector('" + german + "')?.innerText.includes('Ready') === true",
                 std::chrono::minutes(3)));
  ASSERT_TRUE(click("//*[@aria-label='Locale de-DE']//button[@aria-expanded='false']"));
  ASSERT_TRUE(wait_until("document.querySelector('#locale-de-DE')?.innerText.includes('" +
                         std::string(engine::testing::FakeClaude::kLocaleTitle) + "') === true"));
  run_in_page("document.querySelector('" + german + "').scrollIntoView();");
  screenshot("window-studio-languages-light-1360x860");

  // The long copy comes from the agent into the editor.
  ASSERT_TRUE(click("//*[@role='tab'][normalize-space()='Copy']"));
  ASSERT_TRUE(click(button("Rewrite with AI")));
  const std::string description = std::string(engine::testing::FakeClaude::kDescription);
  const std::string draft_has_copy =
      "[...document.querySelectorAll('textarea')].some((t) => t.value === '" + description + "')";
  ASSERT_TRUE(wait_until(draft_has_copy, std::chrono::minutes(3)));
  screenshot("window-studio-copy-light-1360x860");

  // A promotional text made longer than its limit is refused; it stays in
  // the editor and the reason shows beside it.
  const std::string too_long(190, 'z');
  ASSERT_TRUE(type_into(
      "//textarea[preceding::label[1][normalize-space()='Draft promotional text']]", too_long));
  ASSERT_TRUE(
      wait_until("[...document.querySelectorAll('.saveFailure')].some((a) => "
                 "a.innerText.includes('characters (max 170).'))"));
  EXPECT_EQ(run_in_page("return [...document.querySelectorAll('textarea')].some((t) => "
                        "t.value.endsWith('" +
                        too_long + "'));"),
            true);
  ASSERT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", "dark"}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until(kDarkBackground));
  run_in_page("document.querySelector('.saveFailure').scrollIntoView({block: 'center'});");
  screenshot("window-studio-copy-save-failed-dark-1360x860");
}

TEST_F(StudioRoadWindow, CaptionsAndTheEventAreWrittenEditedAndSavedInTheCopyStep) {
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"aiProvider", "claude_code"},
                    {"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));
  ASSERT_TRUE(wait_until("document.querySelector('.jobStatus') === null"));
  ASSERT_TRUE(click(nav_button("Listing studio")));
  ASSERT_TRUE(click("//*[@role='tab'][normalize-space()='Copy']"));
  const std::string card = "//section[.//h3[normalize-space()='Screenshots and in-app event']]";
  const std::string caption_one =
      card + "//input[preceding::label[1][normalize-space()='" + "Screenshot 1 caption']]";
  const std::string captions =
      "[...document.querySelectorAll('ol[aria-label=\"Screenshot captions\"] input')]"
      ".map((c) => c.value)";

  // The agent writes five captions and the event.
  ASSERT_TRUE(click(card + button("Write with AI")));
  const std::vector<std::string>& written = engine::testing::FakeClaude::creative_captions();
  ASSERT_TRUE(wait_until(captions + ".join('|') === '" + written.front() + "|" + written[1] + "|" +
                             written[2] + "|" + written[3] + "|" + written[4] + "'",
                         std::chrono::minutes(3)))
      << run_in_page("return " + captions + ";");
  EXPECT_TRUE(
      wait_until("[...document.querySelectorAll('fieldset input')].some((f) => f.value === '" +
                 std::string(engine::testing::FakeClaude::kEventName) + "')"));
  const std::string show_card =
      "[...document.querySelectorAll('section h3')].find((h) => h.innerText === 'Screenshots and "
      "in-app event').scrollIntoView();";
  run_in_page(show_card);
  screenshot("window-studio-creative-light-1360x860");

  // An edited caption is saved, and the engine keeps it.
  ASSERT_TRUE(type_into(caption_one, " tonight"));
  const std::string edited = written.front() + " tonight";
  ASSERT_TRUE(click(card + button("Save captions")));
  ASSERT_TRUE(wait_until(
      "document.querySelector('.toaster')?.innerText.includes('Captions and event copy saved')"));
  const nlohmann::json draft =
      settle("window.__VANTORIUM__.invoke('get_creative', {projectId: '1'})")["ok"];
  ASSERT_TRUE(draft.is_object()) << draft;
  EXPECT_EQ(draft["captions"][0], edited);
  EXPECT_EQ(draft["captions"].size(), written.size());
  EXPECT_EQ(draft["rationale"], "Benefit first.");

  // Left and opened again, the card shows the saved draft.
  ASSERT_TRUE(click(nav_button("Keywords")));
  ASSERT_TRUE(click(nav_button("Listing studio")));
  ASSERT_TRUE(click("//*[@role='tab'][normalize-space()='Copy']"));
  ASSERT_TRUE(wait_until(captions + "[0] === '" + edited + "'"))
      << run_in_page("return " + captions + ";");
  run_in_page(show_card);
  screenshot("window-studio-creative-saved-light-1360x860");
}

}  // namespace
}  // namespace desktop_window
