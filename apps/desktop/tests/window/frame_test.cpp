// The page's frame in the real window on the real engine: the page finds
// the program's bridge (not its demo backend), reads the snapshot, follows
// the engine's events, keeps to the window's smallest size, and is
// photographed at the window's first and smallest sizes in both schemes.
#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using nlohmann::json;

constexpr char kSetupShown[] = "document.querySelector('nav[aria-label=\"Setup steps\"]') !== null";
constexpr char kFrameShown[] = "document.querySelector('nav[aria-label=\"Main\"]') !== null";
constexpr char kNoSideways[] = "document.documentElement.scrollWidth <= window.innerWidth";

std::string background_is(std::string_view colour) {
  return "getComputedStyle(document.body).backgroundColor === '" + std::string(colour) + "'";
}

TEST_F(PlainWindow, ShowsTheFrameOnTheRealEngineInBothSchemes) {
  // A new data folder: the first start's set-up, from the engine's snapshot.
  ASSERT_TRUE(wait_until(kSetupShown));
  // Inside the program the page calls the shell; the demo backend would
  // have started its call log.
  EXPECT_EQ(run_in_page("return [typeof window.__VANTORIUM__, window.__vantoriumCalls ?? null];"),
            json::array({"object", nullptr}));
  EXPECT_TRUE(page_size_becomes(1360, 860));
  screenshot("window-setup-light-1360x860");

  // Set-up finished through the bridge: the engine's "state://changed"
  // reaches the page, which reads the snapshot again and shows the frame.
  EXPECT_EQ(send_through_bridge("settings.save", {{"settings", {{"onboarded", true}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until(kFrameShown));
  EXPECT_TRUE(wait_until(background_is("rgb(252, 252, 252)")));
  const json snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})");
  ASSERT_TRUE(snapshot.contains("ok")) << snapshot;
  EXPECT_EQ(snapshot["ok"]["projects"], json::array());
  EXPECT_EQ(snapshot["ok"]["settings"]["onboarded"], true);
  EXPECT_TRUE(wait_until(kNoSideways));
  screenshot("window-frame-light-1360x860");

  // The window keeps to its smallest size.
  resize(800, 500);
  EXPECT_TRUE(page_size_becomes(1024, 640));
  resize(1024, 640);
  EXPECT_TRUE(page_size_becomes(1024, 640));
  EXPECT_TRUE(wait_until(kNoSideways));
  screenshot("window-frame-light-1024x640");

  EXPECT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", "dark"}}}})["result"],
            nullptr);
  ASSERT_TRUE(wait_until(background_is("rgb(32, 33, 36)")));
  screenshot("window-frame-dark-1024x640");
  resize(1360, 860);
  EXPECT_TRUE(page_size_becomes(1360, 860));
  EXPECT_TRUE(wait_until(kNoSideways));
  screenshot("window-frame-dark-1360x860");
}

}  // namespace
}  // namespace desktop_window
