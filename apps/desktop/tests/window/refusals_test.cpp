// What the page may not do in the window, and the single instance: the
// layer's own refusals of command calls, the policy's refusal of network
// requests and inline scripts, a refused navigation, and a second launch
// that hands over to the running window.
#include <thread>

#include "tests/window/window_fixture.h"

namespace desktop_window {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr char kPageUrl[] = "vantorium://localhost/index.html";

TEST_F(PlainWindow, RefusesWhatThePageMayNotDoAndHandsOverASecondLaunch) {
  ASSERT_TRUE(wait_until("document.querySelector('nav') !== null"));
  EXPECT_EQ(command("GET", "/url"), kPageUrl);
  EXPECT_EQ(command("GET", "/title"), "Vantorium");

  // A command the window does not offer: it takes no picture of itself.
  EXPECT_EQ(settle("window.__VANTORIUM__.invoke('capture_window', {})")["err"]["code"],
            "unsupported");
  EXPECT_EQ(
      settle("window.__VANTORIUM__.invoke('get_Snapshot')")["err"],
      (json{{"code", "unknown_command"}, {"message", "Command get_Snapshot not allowed by ACL"}}));
  EXPECT_EQ(settle("window.__VANTORIUM__.invoke('get_snapshot', [])")["err"],
            (json{{"code", "invalid_input"},
                  {"message",
                   "invalid args for command get_snapshot: the arguments must be an object"}}));

  // The page's own policy keeps it off the network and runs no inline script.
  const auto violation = [&](const std::string& attempt) {
    return run_in_page(
        "const blocked = new Promise((resolve) => document.addEventListener("
        "'securitypolicyviolation', (e) => resolve(e.effectiveDirective), {once: true}));" +
        attempt + "return await blocked;");
  };
  EXPECT_EQ(violation("fetch('http://127.0.0.1:47001/').catch(() => {});"), "connect-src");
  EXPECT_EQ(violation("const s = document.createElement('script');"
                      "s.textContent = 'window.__inline = true'; document.head.append(s);"),
            "script-src-elem");
  EXPECT_EQ(run_in_page("return window.__inline ?? false;"), false);

  // Leaving the packaged page is refused.
  run_in_page("location.href = 'http://127.0.0.1:47001/elsewhere'; return null;");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(command("GET", "/url"), kPageUrl);

  // The program outlives WebKit's release of its idle JavaScript context
  // (after about ten seconds without page commands).
  std::this_thread::sleep_for(12s);
  EXPECT_TRUE(settle("window.__VANTORIUM__.invoke('get_snapshot', {})").contains("ok"));

  // A second launch hands over to the running window and ends with 0.
  EXPECT_EQ(launch_again(), 0);
  EXPECT_EQ(command("GET", "/url"), kPageUrl);
}

}  // namespace
}  // namespace desktop_window
