#include "tests/window/window_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include "engine/ipc/endpoint.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/bridge_client.h"
#include "tests/fakes/end_with_test.h"
#include "tests/fakes/helper_process.h"

namespace desktop_window {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The program's full path on the test's PATH, or the bare name when it is
// not there (the spawn then fails visibly).
std::string program_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(0, colon)) / std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return std::string(name);
}

// The exit status, or nullopt when the process has not ended by `limit`.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// Whether a process of the group `group` still runs. Its ended processes
// may stay zombies until whoever adopted them reaps them: they count as
// ended.
bool group_runs(pid_t group) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    // Read with stdio: a process that ends meanwhile fails the read, which a
    // stream would throw.
    char buffer[512] = {};
    std::FILE* file = std::fopen((entry->path() / "stat").c_str(), "r");
    if (!file) continue;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    const std::string_view stat(buffer, got);
    // pid (comm) state ppid pgrp ...; the name may hold spaces and ')'.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string_view::npos) continue;
    char state = 0;
    long parent = 0;
    long pgrp = 0;
    if (std::sscanf(buffer + name_end + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 &&
        pgrp == group && state != 'Z') {
      return true;
    }
  }
  return false;
}

std::string base64_decode(std::string_view text) {
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    if (c >= '0' && c <= '9') digit = c - '0' + 52;
    if (c == '+') digit = 62;
    if (c == '/') digit = 63;
    if (digit < 0) continue;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// The program's first page, where a case of a shared program starts.
constexpr char kFirstPage[] = "vantorium://localhost/index.html";
// The page has drawn its first view; how long that may take.
constexpr char kPageShown[] = "document.querySelector('nav') !== null";
constexpr auto kFirstViewLimit = std::chrono::minutes(3);

}  // namespace

struct DesktopWindow::Running {
  Running() = default;
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() { end(); }

  // Ends the driver and the program it started, when one was.
  void end();

  fakes::TempDir dir;
  std::vector<std::string> env;
  pid_t driver_pid = -1;
  std::unique_ptr<httplib::Client> driver;
  std::string session;
};

void DesktopWindow::Running::end() {
  if (driver_pid < 0) return;
  if (!session.empty()) driver->Delete("/session/" + session);
  session.clear();
  fakes::forget_helper(driver_pid);
  // The driver leaves the program it started running, with the program's
  // web and network processes, all in the driver's process group: the
  // whole group ends here, so that nothing of this test competes with the
  // next test's start. The program ends its work on SIGTERM as on a closed
  // window.
  ::kill(-driver_pid, SIGTERM);
  wait_exit(driver_pid, 10s);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (group_runs(driver_pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ::kill(-driver_pid, SIGKILL);  // what has not ended by now never will
  driver_pid = -1;
}

std::shared_ptr<DesktopWindow::Running>& DesktopWindow::suite_running() {
  static std::shared_ptr<Running> running;
  return running;
}

DesktopWindow::DesktopWindow(Program program) : shared_(program == Program::SharedBySuite) {
  if (shared_ && suite_running()) {
    running_ = suite_running();
  } else {
    running_ = std::make_shared<Running>();
    if (shared_) suite_running() = running_;
  }
}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::TearDownTestSuite() {
  suite_running().reset();
}

std::filesystem::path DesktopWindow::data_dir() const {
  return running_->dir.path() / "data";
}

std::filesystem::path DesktopWindow::runtime_dir() const {
  return running_->dir.path() / "run";
}

void DesktopWindow::SetUp() {
  Running& running = *running_;
  if (!running.session.empty()) {
    // The suite's program: the page is loaded anew.
    command("POST", "/url", {{"url", kFirstPage}});
    ASSERT_TRUE(wait_until(kPageShown, kFirstViewLimit)) << "the page did not show again";
    return;
  }
  running.end();  // a start that failed in an earlier case of the suite
  const std::filesystem::path home = running.dir.path() / "home";
  std::filesystem::create_directories(runtime_dir());
  std::filesystem::create_directories(home / "cache");
  std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
  std::vector<std::string>& env = running.env;
  env = {"VANTORIUM_DATA_DIR=" + data_dir().string(),
         "XDG_RUNTIME_DIR=" + runtime_dir().string(),
         "HOME=" + home.string(),
         "XDG_DATA_HOME=" + (home / "data").string(),
         "XDG_CACHE_HOME=" + (home / "cache").string(),
         "XDG_CONFIG_HOME=" + (home / "config").string(),
         "VANTORIUM_PROXY=direct",
         "NO_COLOR=1"};
  std::ranges::copy(more_env(), std::back_inserter(env));
  // The vendor's service (the automatic update check among its callers) is
  // kept off the internet in every build: a test that needs it points it at
  // its own fake.
  if (std::ranges::none_of(env, [](const std::string& variable) {
        return variable.starts_with("VANTORIUM_SERVER_URL=");
      })) {
    env.push_back("VANTORIUM_SERVER_URL=http://127.0.0.1:9/");
  }
  const int port = fakes::free_port();
  // Found on the test's own PATH: a test may give the program a PATH of
  // its own (fake agents only).
  running.driver_pid = fakes::spawn_helper(
      {program_on_path("WebKitWebDriver"), "--host=127.0.0.1", "--port=" + std::to_string(port)},
      env);
  running.driver = std::make_unique<httplib::Client>("127.0.0.1", port);
  httplib::Client& driver = *running.driver;
  std::string& session = running.session;
  // Starting a session starts the program and its web process: minutes on
  // a machine loaded by parallel builds.
  driver.set_read_timeout(180, 0);
  const json capabilities = {{"capabilities",
                              {{"alwaysMatch",
                                {{"webkitgtk:browserOptions",
                                  {{"binary", VANTORIUM_PROGRAM}, {"args", {"--automation"}}}}}}}}};
  // The driver answers once it listens, which a busy machine may delay.
  const auto deadline = std::chrono::steady_clock::now() + 180s;
  while (session.empty() && std::chrono::steady_clock::now() < deadline) {
    auto answer = driver.Post("/session", capabilities.dump(), "application/json");
    if (!answer) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    const auto reply = json::parse(answer->body);
    ASSERT_EQ(answer->status, 200) << answer->body;
    session = reply["value"]["sessionId"].get<std::string>();
  }
  ASSERT_FALSE(session.empty()) << "WebKitWebDriver did not answer";
  // Every case starts on the shown page (the first-run steps or the
  // frame, each with its navigation): a first view on a busy machine takes
  // longer than a click waits for its element.
  ASSERT_TRUE(wait_until(kPageShown, kFirstViewLimit)) << "the page did not show";
}

void DesktopWindow::TearDown() {
  // A shared program ends with its suite.
  if (!shared_) running_->end();
}

json DesktopWindow::command(const std::string& method, const std::string& path, const json& body) {
  const std::string url = "/session/" + running_->session + path;
  httplib::Client& driver = *running_->driver;
  auto answer =
      method == "GET" ? driver.Get(url) : driver.Post(url, body.dump(), "application/json");
  EXPECT_TRUE(answer) << method << " " << path;
  if (!answer) return nullptr;
  return json::parse(answer->body)["value"];
}

json DesktopWindow::run_in_page(const std::string& body) {
  const std::string script =
      "const done = arguments[arguments.length - 1];"
      "(async () => {" +
      body + "})().then(done, (e) => done({thrown: String(e)}));";
  return command("POST", "/execute/async", {{"script", script}, {"args", json::array()}});
}

std::string DesktopWindow::check_focus_timer() {
  const auto step = [&](std::string_view tag, const json& fields) {
    const json reply = send_through_bridge(tag, fields);
    // An error reply has no "result": a failed step, not a crash.
    const bool done = reply.contains("result") && reply.at("result").is_null();
    EXPECT_TRUE(done) << tag << ": " << reply;
    return done;
  };
  if (!wait_until("document.querySelector('nav[aria-label=\"Setup steps\"]') !== null") ||
      !step("settings.save", {{"settings",
                               {{"onboarded", true},
                                {"defaultMarkets", {{"apple", {"us"}}, {"google", {"us"}}}}}}}) ||
      !wait_until("document.querySelector('nav[aria-label=\"Main\"]') !== null") ||
      !step(
          "project.add",
          {{"store", "apple"}, {"appIdOrUrl", engine::testing::kFocusTimerId}, {"kind", "mine"}})) {
    ADD_FAILURE() << "Focus Timer is not tracked";
    return "";
  }
  const json snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})")["ok"];
  if (!snapshot.is_object() || snapshot["projects"].size() != 1) {
    ADD_FAILURE() << snapshot;
    return "";
  }
  const std::string project = snapshot["projects"][0]["id"];
  // The set-up may already track the phrase from the app's own page.
  const json added = send_through_bridge("keyword.add", {{"projectId", project},
                                                         {"label", "focus timer"},
                                                         {"localize", false},
                                                         {"section", "listing"}});
  const bool tracked =
      added.contains("result") ||
      added.value(json::json_pointer("/error/data/code"), std::string()) == "conflict";
  EXPECT_TRUE(tracked) << added;
  if (!tracked || !step("check.run", {{"projectId", project}})) {
    return "";
  }
  return project;
}

json DesktopWindow::settle(const std::string& call) {
  return run_in_page("try { return {ok: await " + call + "}; } catch (e) { return {err: e}; }");
}

bool DesktopWindow::act_on(const std::string& xpath, const std::string& action, const json& body) {
  // The key WebDriver names element references with.
  static constexpr char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  json answer;
  while (std::chrono::steady_clock::now() < deadline) {
    answer = command("POST", "/element", {{"using", "xpath"}, {"value", xpath}});
    if (answer.is_object() && answer.contains(kElementKey)) {
      answer = command("POST", "/element/" + answer[kElementKey].get<std::string>() + action, body);
      if (answer.is_null()) return true;
    }
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "no " << action << " at " << xpath << ": " << answer;
  return false;
}

bool DesktopWindow::click(const std::string& xpath) {
  return act_on(xpath, "/click", json::object());
}

bool DesktopWindow::type_into(const std::string& xpath, const std::string& text) {
  return act_on(xpath, "/value", {{"text", text}});
}

bool DesktopWindow::wait_until(const std::string& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (run_in_page("return Boolean(" + condition + ");") == true) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

void DesktopWindow::resize(int width, int height) {
  command("POST", "/window/rect", {{"width", width}, {"height", height}});
}

::testing::AssertionResult DesktopWindow::page_size_becomes(int width, int height) {
  const std::string size = "[window.innerWidth, window.innerHeight]";
  if (wait_until(size + ".join('x') === '" + std::to_string(width) + "x" + std::to_string(height) +
                 "'")) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the page stayed " << run_in_page("return " + size + ";");
}

void DesktopWindow::screenshot_both_sizes(const std::string& name) {
  screenshot(name + "-1360x860");
  resize(1024, 640);
  EXPECT_TRUE(page_size_becomes(1024, 640));
  screenshot(name + "-1024x640");
  resize(1360, 860);
  EXPECT_TRUE(page_size_becomes(1360, 860));
}

void DesktopWindow::screenshot_all_looks(const std::string& name, const std::string& settled) {
  for (const std::string theme : {"light", "dark"}) {
    EXPECT_EQ(send_through_bridge("settings.save", {{"settings", {{"theme", theme}}}})["result"],
              nullptr);
    EXPECT_TRUE(wait_until("document.documentElement.dataset.theme === '" + theme + "'"));
    EXPECT_TRUE(wait_until(settled, std::chrono::minutes(3))) << settled;
    screenshot_both_sizes(name + "-" + theme);
  }
  send_through_bridge("settings.save", {{"settings", {{"theme", "light"}}}});
  EXPECT_TRUE(wait_until("document.documentElement.dataset.theme === 'light'"));
}

void DesktopWindow::screenshot(const std::string& name) {
  const std::filesystem::path shots = VANTORIUM_SCREENSHOT_DIR;
  std::filesystem::create_directories(shots);
  // Finite animations and transitions end first (a spinner's never does);
  // then the page paints a frame, since WebKit shows a view just rendered
  // only once it has painted it (the first one takes seconds).
  EXPECT_TRUE(
      wait_until("document.getAnimations().every((a) => a.playState !== 'running' || "
                 "a.effect?.getComputedTiming().endTime === Infinity)"))
      << "still animating before " << name;
  // The page is painted on the processor, and WebKit takes the picture at
  // the page's next paint, which a still page never makes: a transparent
  // mark of one pixel changes at every frame until the picture is taken.
  EXPECT_EQ(run_in_page("const mark = document.createElement('div');"
                        "mark.id = 'screenshot-paint-mark';"
                        "mark.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;"
                        "pointer-events:none;background:transparent';"
                        "document.body.append(mark);"
                        "let frame = 0;"
                        "const repaint = () => { if (!mark.isConnected) return;"
                        "  mark.style.opacity = frame++ % 2 ? '0.01' : '0.02';"
                        "  requestAnimationFrame(repaint); };"
                        "await new Promise((painted) => requestAnimationFrame(() => {"
                        "  repaint(); requestAnimationFrame(painted); }));"
                        "return null;"),
            nullptr)
      << "no frame painted before " << name;
  const json png = command("GET", "/screenshot");
  EXPECT_EQ(run_in_page("document.getElementById('screenshot-paint-mark').remove(); return null;"),
            nullptr);
  ASSERT_TRUE(png.is_string()) << png;
  std::ofstream(shots / (name + ".png"), std::ios::binary) << base64_decode(png.get<std::string>());
}

json DesktopWindow::send_through_bridge(std::string_view tag, const json& fields) {
  engine::testing::BridgeClient client(runtime_dir() / engine::ipc::endpoint_name(data_dir()));
  EXPECT_TRUE(client.connected());
  const std::string token = fakes::read_file(data_dir() / engine::ipc::kTokenFileName);
  EXPECT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);
  return client.call(tag, fields);
}

std::optional<int> DesktopWindow::launch_again() {
  const pid_t pid = fakes::spawn_helper({VANTORIUM_PROGRAM}, running_->env);
  const auto status = wait_exit(pid, 60s);
  if (status) fakes::forget_helper(pid);
  return status;
}

}  // namespace desktop_window
