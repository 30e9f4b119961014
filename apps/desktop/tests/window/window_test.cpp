// The real program in a virtual X server (the test runs under xvfb-run),
// driven through WebKitWebDriver on 127.0.0.1: the page reads the snapshot
// through its command bridge, an outside navigation is refused, a second
// launch hands over to the running instance, and a screenshot is saved.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/temp_dir.h"

namespace {

using namespace std::chrono_literals;

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A child process with the test's environment plus `env`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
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

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "run");
    std::filesystem::create_directories(dir_.path() / "home" / "cache");
    std::filesystem::permissions(dir_.path() / "run", std::filesystem::perms::owner_all);
    env_ = {"VANTORIUM_DATA_DIR=" + (dir_.path() / "data").string(),
            "XDG_RUNTIME_DIR=" + (dir_.path() / "run").string(),
            "HOME=" + (dir_.path() / "home").string(),
            "XDG_DATA_HOME=" + (dir_.path() / "home" / "data").string(),
            "XDG_CACHE_HOME=" + (dir_.path() / "home" / "cache").string(),
            "XDG_CONFIG_HOME=" + (dir_.path() / "home" / "config").string(),
            "VANTORIUM_PROXY=direct",
            "NO_COLOR=1"};
    const int port = free_port();
    driver_pid_ =
        spawn({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env_);
    driver_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    driver_->set_read_timeout(60, 0);
    const nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", VANTORIUM_PROGRAM}, {"args", {"--automation"}}}}}}}}};
    for (int attempt = 0; attempt < 100 && session_.empty(); ++attempt) {
      auto answer = driver_->Post("/session", capabilities.dump(), "application/json");
      if (!answer) {
        std::this_thread::sleep_for(100ms);
        continue;
      }
      const auto reply = nlohmann::json::parse(answer->body);
      ASSERT_EQ(answer->status, 200) << answer->body;
      session_ = reply["value"]["sessionId"].get<std::string>();
    }
    ASSERT_FALSE(session_.empty()) << "WebKitWebDriver did not answer";
  }

  void TearDown() override {
    if (!session_.empty()) driver_->Delete("/session/" + session_);
    ::kill(driver_pid_, SIGTERM);
    wait_exit(driver_pid_, 10s);
  }

  nlohmann::json command(const std::string& method, const std::string& path,
                         const nlohmann::json& body = nlohmann::json::object()) {
    const std::string url = "/session/" + session_ + path;
    auto answer =
        method == "GET" ? driver_->Get(url) : driver_->Post(url, body.dump(), "application/json");
    EXPECT_TRUE(answer) << method << " " << path;
    if (!answer) return nullptr;
    return nlohmann::json::parse(answer->body)["value"];
  }

  // Runs `body` in the page as an async function; its return value comes back.
  nlohmann::json run_in_page(const std::string& body) {
    const std::string script =
        "const done = arguments[arguments.length - 1];"
        "(async () => {" +
        body + "})().then(done, (e) => done({thrown: String(e)}));";
    return command("POST", "/execute/async",
                   {{"script", script}, {"args", nlohmann::json::array()}});
  }

  fakes::TempDir dir_;
  std::vector<std::string> env_;
  pid_t driver_pid_ = -1;
  std::unique_ptr<httplib::Client> driver_;
  std::string session_;
};

TEST_F(DesktopWindow, ServesThePageAnswersCommandsRefusesNavigationAndHandsOverASecondLaunch) {
  // The page reads the snapshot through the command bridge.
  nlohmann::json state;
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = run_in_page("return document.body.dataset.state ?? null;");
    if (state == "ready") break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(state, "ready");
  EXPECT_EQ(command("GET", "/url"), "vantorium://localhost/index.html");
  EXPECT_EQ(command("GET", "/title"), "Vantorium");

  const auto settle = [&](const std::string& call) {
    return run_in_page("try { return {ok: await " + call + "}; } catch (e) { return {err: e}; }");
  };
  const auto snapshot = settle("window.__VANTORIUM__.invoke('get_snapshot', {})");
  ASSERT_TRUE(snapshot.contains("ok")) << snapshot;
  EXPECT_EQ(snapshot["ok"]["projects"], nlohmann::json::array());
  EXPECT_TRUE(snapshot["ok"]["settings"].is_object());
  EXPECT_EQ(settle("window.__VANTORIUM__.invoke('get_optimizer', {projectId: '1'})")["err"]["code"],
            "unsupported");
  EXPECT_EQ(settle("window.__VANTORIUM__.invoke('get_Snapshot')")["err"],
            "Command get_Snapshot not allowed by ACL");
  EXPECT_EQ(settle("window.__VANTORIUM__.invoke('get_snapshot', [])")["err"],
            "invalid args for command get_snapshot: the arguments must be an object");

  // The page's own policy keeps it off the network.
  EXPECT_EQ(run_in_page("const blocked = new Promise((resolve) => document.addEventListener("
                        "'securitypolicyviolation', (e) => resolve(e.effectiveDirective), "
                        "{once: true}));"
                        "fetch('http://127.0.0.1:47001/').catch(() => {});"
                        "return await blocked;"),
            "connect-src");

  // Leaving the packaged page is refused.
  run_in_page("location.href = 'http://127.0.0.1:47001/elsewhere'; return null;");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(command("GET", "/url"), "vantorium://localhost/index.html");

  const std::filesystem::path shots = VANTORIUM_SCREENSHOT_DIR;
  std::filesystem::create_directories(shots);
  const auto png = command("GET", "/screenshot");
  ASSERT_TRUE(png.is_string());
  std::ofstream(shots / "desktop-window.png", std::ios::binary)
      << base64_decode(png.get<std::string>());

  // A second launch hands over to the running window and ends with 0.
  const pid_t second = spawn({VANTORIUM_PROGRAM}, env_);
  EXPECT_EQ(wait_exit(second, 20s), 0);
  EXPECT_EQ(command("GET", "/url"), "vantorium://localhost/index.html");
}

}  // namespace
