#pragma once

// The real program in a virtual X server (the tests run under xvfb-run),
// started on a temporary data folder and driven through WebKitWebDriver on
// 127.0.0.1. Each test starts its own program with its own data, runtime
// and home folders, but for the cases of a suite that share one program.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/temp_dir.h"

namespace desktop_window {

// An App Store Connect key as Apple hands them out (PKCS #8): the P-256 key
// of RFC 6979's test vectors.
inline constexpr char kAscAuthKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgya+p2EW6dRZrXCFX
Z7HWk05Qw9s26JsSe4piKxIPZyGhRANCAARg/tS6JVqdMclh63TGNW1owEm4kjth
+mzmaWIuYPKftnkD/hAIuLyZpBrp6VYovGTy8bIMLX6fUXejwpTURiKZ
-----END PRIVATE KEY-----
)";
// The App Store Connect form of the console settings and set-up step.
inline constexpr char kAscForm[] = "//form[@aria-label='Connect App Store Connect']";

class DesktopWindow : public ::testing::Test {
 protected:
  // A suite whose cases do not depend on each other's data may share one
  // program between them: each case after the first starts from the first
  // page loaded anew, on the data the cases before it left. A start costs
  // seconds under AddressSanitizer.
  enum class Program { OwnPerCase, SharedBySuite };

  explicit DesktopWindow(Program program = Program::OwnPerCase);
  ~DesktopWindow() override;

  void SetUp() override;
  void TearDown() override;
  // Ends the suite's shared program.
  static void TearDownTestSuite();

  // One command of the WebDriver session; the "value" of its answer.
  nlohmann::json command(const std::string& method, const std::string& path,
                         const nlohmann::json& body = nlohmann::json::object());

  // Runs `body` in the page as an async function; its return value comes
  // back, or {"thrown": text} when it throws.
  nlohmann::json run_in_page(const std::string& body);

  // The outcome of the page command call `call` (a script expression):
  // {"ok": result} or {"err": the value it was rejected with}.
  nlohmann::json settle(const std::string& call);

  // Waits for the element at `xpath` and clicks it, or types `text` into
  // it, as a user would; false when that has not worked within 30 seconds.
  // An element that the page renders anew, or that is still covered, is
  // looked up and tried again.
  bool click(const std::string& xpath);
  bool type_into(const std::string& xpath, const std::string& text);

  // Polls the script expression `condition` in the page until it is true.
  bool wait_until(const std::string& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(60));

  // Asks for a window of `width` x `height`; the page lays out again on
  // its own time.
  void resize(int width, int height);

  // Waits until the page's size, [innerWidth, innerHeight], is `width` x
  // `height`; the size it kept when it does not get there.
  ::testing::AssertionResult page_size_becomes(int width, int height);

  // Saves what the window shows as <name>.png in the build's screenshots,
  // once the page's animations and transitions have ended and it has
  // painted a frame.
  void screenshot(const std::string& name);

  // <name>-1360x860.png, then <name>-1024x640.png at the window's smallest
  // size; the window is back at 1360 x 860 after.
  void screenshot_both_sizes(const std::string& name);

  // <name>-light and <name>-dark, each at both sizes; the theme is light
  // again after. Saving the theme refreshes the page's reads, so each
  // theme's shots wait for `settled` (a script condition) first.
  void screenshot_all_looks(const std::string& name, const std::string& settled = "true");

  // Sends one action to the running engine through its bridge, as an AI
  // client would; the method's reply.
  nlohmann::json send_through_bridge(std::string_view tag, const nlohmann::json& fields);

  // Past the first-run steps with the US market for both stores, the app
  // Focus Timer of the fake App Store added with the keyword "focus timer"
  // and a rank check started, as an AI client would ask for them. The
  // project's id; "" (and a failed test) when a step failed.
  std::string check_focus_timer();

  // Starts the program once more with the same environment; its exit
  // status, or nothing when it has not ended within a minute (it starts
  // whole, under AddressSanitizer, on a machine that may be busy).
  std::optional<int> launch_again();

  // Variables the program gets besides the test's own folders.
  virtual std::vector<std::string> more_env() const { return {}; }

  // The program's data folder; a test may lay data in it before SetUp.
  std::filesystem::path data_dir() const;

 private:
  // The folders of a program, its environment, and the driver with its
  // session once started; it ends with the last test that holds it.
  struct Running;
  // The running program of the suite that shares one.
  static std::shared_ptr<Running>& suite_running();

  // Sends `action` (a path under the element, with `body`) to the element
  // at `xpath` until WebDriver carries it out.
  bool act_on(const std::string& xpath, const std::string& action, const nlohmann::json& body);

  std::filesystem::path runtime_dir() const;

  std::shared_ptr<Running> running_;
  bool shared_;
};

// The program on a new data folder with nothing faked. Its cases only look
// at the window and save nothing another one reads (the frame's set-up
// screen, the refusals): they share one program.
class PlainWindow : public DesktopWindow {
 protected:
  PlainWindow() : DesktopWindow(Program::SharedBySuite) {}
};

}  // namespace desktop_window
