// A new user sets AI up in the first-run steps of the real window: the
// engine finds the fake Claude Code program, "Check again" tests it, and
// "Use" puts it in use, with the card showing each state.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "libs/engine/tests/fake_claude.h"
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

constexpr char kClaudeCard[] = "//article[@aria-label='Claude Code']";

// A script expression: the Claude Code card's text matches `pattern`.
std::string claude_card_reads(std::string_view pattern) {
  return "/" + std::string(pattern) +
         "/.test(document.querySelector('article[aria-label=\"Claude Code\"]')?.innerText ?? '')";
}

// The cases look at different steps and save nothing the other reads: one
// program, and one fake agent, serve both.
class AiSetupWindow : public DesktopWindow {
 protected:
  AiSetupWindow() : DesktopWindow(Program::SharedBySuite) {}

  std::vector<std::string> more_env() const override {
    std::vector<std::string> env;
    std::ranges::copy(claude().environment(), std::back_inserter(env));
    return env;
  }

  // Outlives the cases, as the program that runs it does.
  static const engine::testing::FakeClaude& claude() {
    static const engine::testing::FakeClaude fake;
    return fake;
  }
};

TEST_F(AiSetupWindow, TheFirstRunStepTestsTheAgentAndPutsItInUse) {
  ASSERT_TRUE(click(std::string(kClaudeCard) + "//button[normalize-space()='Check again']"));
  ASSERT_TRUE(wait_until(claude_card_reads("Ready · \\d+\\.\\ds reply")));
  screenshot("window-setup-ai-ready-light-1360x860");
  ASSERT_TRUE(click(std::string(kClaudeCard) + "//button[normalize-space()='Use Claude Code']"));
  ASSERT_TRUE(wait_until(claude_card_reads("In use")));
  EXPECT_TRUE(
      wait_until("document.querySelector('article[aria-label=\"Claude "
                 "Code\"]').classList.contains('cardSelected')"));
  const nlohmann::json snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})");
  ASSERT_TRUE(snapshot.contains("ok")) << snapshot;
  EXPECT_EQ(snapshot["ok"]["settings"]["aiProvider"], "claude_code");
  // The agent passed its test: no failure was shown on the way.
  EXPECT_EQ(run_in_page("return document.querySelector('.toastError')?.innerText ?? null;"),
            nullptr);
  screenshot("window-setup-ai-in-use-light-1360x860");
}

TEST_F(AiSetupWindow, ThePopularityStepOffersOnlyTheSourcesTheProgramCanConnect) {
  ASSERT_TRUE(
      click("//nav[@aria-label='Setup steps']//button[.//strong[normalize-space()='Real "
            "popularity']]"));
  ASSERT_TRUE(click("//article[@data-source='apple_ads']//button[normalize-space()='Connect']"));
  ASSERT_TRUE(
      wait_until("document.querySelector('form[aria-label=\"Connect Apple Ads\"]') !== null"));
  // A popularity file can be imported too.
  const std::string csv = "document.querySelector('article[data-source=\"imported\"]')";
  ASSERT_TRUE(wait_until(csv + ".innerText.includes('Not connected')"));
  EXPECT_EQ(run_in_page("return [..." + csv +
                        ".querySelectorAll('button')].map((b) => b.innerText.trim());"),
            nlohmann::json::array({"Connect"}));
  screenshot("window-setup-popularity-light-1360x860");
}

}  // namespace
}  // namespace desktop_window
