// The main road in the real window on the real engine, with the App Store
// played by a fake host on 127.0.0.1: search for an app and add it, add a
// keyword, run a check while its status line moves, and read the app's
// rank in the heat map and the keyword's details with their chart; a check
// whose every search fails shows as failed, in place and in the jobs list;
// a keyword list is imported from a file. Then the AI's road: with a fake
// Claude Code program as the user's agent, an added app gets its first
// keywords from it.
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
    // Every store search lists it second; slow enough to watch the check.
    stores_.on("GET", std::string(kAppStoreSearchPath),
               {{200, search_answer({"111", std::string(kFocusTimerId), "333"}), {}, 1500ms}});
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
  ASSERT_NO_FATAL_FAILURE(
      finish_setup({{"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}));
  ASSERT_NO_FATAL_FAILURE(add_focus_timer(""));
  // From here on the store answers no search: before the keyword is added,
  // whose own first check would otherwise race the change.
  stores_.on("GET", std::string(engine::testing::kAppStoreSearchPath), {{404}});
  ASSERT_NO_FATAL_FAILURE(add_keyword("focus timer"));

  ASSERT_TRUE(click(nav_button("Rankings")));
  ASSERT_TRUE(click(button("Run check")));
  // The status line turns into an error line, a toast says why and what
  // to do, and the head does not claim a check.
  ASSERT_TRUE(wait_until(shown(".jobStatusFailed")));
  EXPECT_TRUE(wait_until(shown(".toastError")));
  EXPECT_EQ(run_in_page("return document.querySelector('#main .pageLead').textContent"
                        ".includes('checked never');"),
            true);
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
  ASSERT_TRUE(click("//div[@role='dialog']" + button("Choose file…")));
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

}  // namespace
}  // namespace desktop_window
