// Launch to first usable view: the real program started through
// WebKitWebDriver, timed from the request that starts it to the moment its
// page shows the first screen a user can work in (the set-up's steps on a
// fresh data folder, the main navigation on a later launch of the same
// folder). Needs an X display: `make bench` runs it under xvfb-run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/closed_port.h"
#include "tests/fakes/end_with_test.h"
#include "tests/fakes/helper_process.h"
#include "tests/fakes/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kFirstRun = R"(nav[aria-label="Setup steps"])";
constexpr std::string_view kFrame = R"(nav[aria-label="Main"])";

// One launch of the program on `home` (its data, runtime and home folders).
class Launch {
 public:
  explicit Launch(const std::filesystem::path& home) {
    std::filesystem::create_directories(home / "run");
    std::filesystem::create_directories(home / "home" / "cache");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    // Whatever the program would fetch (the update check among others)
    // goes through a proxy on a closed local port, never to the internet.
    env_ = {"VANTORIUM_DATA_DIR=" + (home / "data").string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(),
            "HOME=" + (home / "home").string(),
            "XDG_DATA_HOME=" + (home / "home" / "data").string(),
            "XDG_CACHE_HOME=" + (home / "home" / "cache").string(),
            "XDG_CONFIG_HOME=" + (home / "home" / "config").string(),
            "VANTORIUM_PROXY=" + closed_.base_url(),
            "NO_COLOR=1"};
    const int port = fakes::free_port();
    driver_pid_ = fakes::spawn_helper(
        {"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env_);
    driver_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    driver_->set_read_timeout(120, 0);
    // The driver's own start is not the program's.
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && !driver_->Get("/status")) std::this_thread::sleep_for(20ms);
  }

  ~Launch() {
    if (!session_.empty()) driver_->Delete("/session/" + session_);
    fakes::forget_helper(driver_pid_);
    ::kill(-driver_pid_, SIGTERM);
    ::waitpid(driver_pid_, nullptr, 0);
    // The program is of the driver's group: the next launch starts once it
    // is gone, or it would hand over to this one as a second instance.
    const auto deadline = Clock::now() + 30s;
    while (::kill(-driver_pid_, 0) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
  }

  // Starts the program and waits for `selector` in its page: the seconds
  // that took, or nothing when it did not show within two minutes.
  std::optional<double> until_shown(std::string_view selector) {
    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", VANTORIUM_PROGRAM}, {"args", {"--automation"}}}}}}}}};
    const auto start = Clock::now();
    auto answer = driver_->Post("/session", capabilities.dump(), "application/json");
    if (!answer || answer->status != 200) return std::nullopt;
    session_ = json::parse(answer->body)["value"]["sessionId"].get<std::string>();
    const std::string script =
        "return document.querySelector('" + std::string(selector) + "') !== null;";
    while (Clock::now() - start < 120s) {
      if (run(script) == json(true))
        return std::chrono::duration<double>(Clock::now() - start).count();
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

  json run(const std::string& script) {
    auto answer =
        driver_->Post("/session/" + session_ + "/execute/sync",
                      json{{"script", script}, {"args", json::array()}}.dump(), "application/json");
    return answer ? json::parse(answer->body, nullptr, false)["value"] : json();
  }

 private:
  fakes::ClosedPort closed_;
  std::vector<std::string> env_;
  pid_t driver_pid_ = -1;
  std::unique_ptr<httplib::Client> driver_;
  std::string session_;
};

bool has_display(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("needs an X display: run it under xvfb-run -a");
  return false;
}

// A data folder nobody has used: the program creates it, its database and
// its settings, and shows the first-run set-up.
void BM_LaunchFreshDataFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  for (auto _ : state) {
    fakes::TempDir home;
    Launch launch(home.path());
    const auto seconds = launch.until_shown(kFirstRun);
    if (!seconds) return state.SkipWithError("the set-up screen did not show");
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_LaunchFreshDataFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same data folder again, set up before: the program opens the
// database it left and shows the main frame.
void BM_LaunchSecondTime(benchmark::State& state) {
  if (!has_display(state)) return;
  fakes::TempDir home;
  {
    Launch first(home.path());
    if (!first.until_shown(kFirstRun)) return state.SkipWithError("the first launch failed");
    first.run(
        "window.__VANTORIUM__.invoke('dispatch', {action: {type: 'settings.save', "
        "settings: {onboarded: true}}}); return true;");
    // The settings are saved once the page has moved on to the frame.
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline &&
           first.run("return document.querySelector('" + std::string(kFrame) + "') !== null;") !=
               json(true)) {
      std::this_thread::sleep_for(20ms);
    }
  }
  for (auto _ : state) {
    Launch launch(home.path());
    const auto seconds = launch.until_shown(kFrame);
    if (!seconds) return state.SkipWithError("the main frame did not show");
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_LaunchSecondTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
