// The assistant in the real window on the real engine, with a fake Claude
// Code program as the user's agent: a question in the assistant panel
// comes back with a proposed keyword that the user applies, and creative
// texts asked for through the bridge land in the app's draft.
#include <string>
#include <vector>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/fake_claude.h"
#include "tests/fakes/fake_server.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using engine::testing::FakeClaude;
using json = nlohmann::json;

class AssistantWindow : public DesktopWindow {
 protected:
  AssistantWindow() {
    using namespace engine::testing;
    stores_.on("GET", std::string(kLookupPath), {{200, focus_timer_lookup()}});
    stores_.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Timers.")}});
    stores_.on("GET", std::string(kAppStoreSearchPath),
               {{200, search_answer({"111", std::string(kFocusTimerId), "333"})}});
  }

  std::vector<std::string> more_env() const override {
    std::vector<std::string> env = {"VANTORIUM_TEST_STORE_HOST=" + stores_.base_url()};
    for (const std::string& variable : claude_.environment()) env.push_back(variable);
    return env;
  }

  FakeClaude claude_;
  fakes::FakeServer stores_;
};

TEST_F(AssistantWindow, AProposedKeywordIsAppliedAndCreativeTextsLandInTheDraft) {
  // The page's wait for the draft outlasts WebDriver's usual 30 seconds.
  command("POST", "/timeouts", {{"script", 120000}});
  ASSERT_TRUE(wait_until("document.querySelector('nav[aria-label=\"Setup steps\"]') !== null"));
  ASSERT_EQ(send_through_bridge(
                "settings.save",
                {{"settings",
                  {{"onboarded", true},
                   {"aiProvider", "claude_code"},
                   {"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until("document.querySelector('nav[aria-label=\"Main\"]') !== null"));
  ASSERT_EQ(send_through_bridge("project.add",
                                {{"store", "apple"},
                                 {"appIdOrUrl", std::string(engine::testing::kFocusTimerId)},
                                 {"kind", "mine"}})["result"],
            nullptr);
  const json snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})")["ok"];
  ASSERT_EQ(snapshot["projects"].size(), 1u) << snapshot;
  const std::string project = snapshot["projects"][0]["id"];

  ASSERT_TRUE(click("//aside//button[.//span[normalize-space()='Assistant']]"));
  ASSERT_TRUE(
      wait_until("document.querySelector('[role=\"dialog\"][aria-label=\"Assistant\"]') !== null"));
  screenshot("window-assistant-empty-light-1360x860");
  ASSERT_TRUE(
      type_into("//textarea[@aria-label='Message the assistant']", "What should I track next?"));
  ASSERT_TRUE(click("//div[contains(@class, 'assistantFoot')]//button[normalize-space()='Send']"));

  // The turn runs as a job; the reply comes with its proposal ticked.
  const std::string label = "Add " + std::string(FakeClaude::kAssistantKeyword);
  ASSERT_TRUE(wait_until("document.querySelector('li[data-status=\"proposed\"]') !== null",
                         std::chrono::seconds(120)));
  EXPECT_TRUE(wait_until("document.body.textContent.includes('" +
                         std::string(FakeClaude::kAssistantReply) + "')"));
  EXPECT_TRUE(
      wait_until("document.querySelector('li[data-status=\"proposed\"]').textContent"
                 ".includes('" +
                 label + "')"));
  screenshot("window-assistant-proposal-light-1360x860");
  ASSERT_TRUE(click("//button[normalize-space()='Apply selected (1)']"));
  ASSERT_TRUE(wait_until("document.querySelector('li[data-status=\"applied\"]') !== null"));
  const json board =
      settle("window.__VANTORIUM__.invoke('get_board', {projectId: '" + project + "'})")["ok"];
  EXPECT_NE(board.dump().find(FakeClaude::kAssistantKeyword), std::string::npos);
  screenshot("window-assistant-applied-light-1360x860");

  // Creative texts through the bridge, as an AI client would ask for them.
  ASSERT_EQ(
      send_through_bridge("creative.generate", {{"projectId", project}, {"captions", 5}})["result"],
      nullptr);
  // The job writes the draft when the agent has answered.
  const json draft = run_in_page(R"(
    const deadline = Date.now() + 110000;
    while (Date.now() < deadline) {
      const draft = await window.__VANTORIUM__.invoke('get_creative', {projectId: ')" +
                                 project + R"('});
      if (draft.captions.length > 0) return draft;
      await new Promise((wait) => setTimeout(wait, 100));
    }
    return null;)");
  ASSERT_TRUE(draft.is_object()) << draft;
  EXPECT_EQ(draft["captions"], json(FakeClaude::creative_captions()));
  EXPECT_EQ(draft["event"]["name"], std::string(FakeClaude::kEventName));
  EXPECT_EQ(draft["rationale"], "Benefit first.");
  EXPECT_EQ(draft["limits"]["captions"], 10);
}

}  // namespace
}  // namespace desktop_window
