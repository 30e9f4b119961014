// The window's page process dying: the application layer loads its page
// again, marked so that the page can tell the user, instead of keeping the
// dead page's last picture. The crash is a SIGKILL of WebKit's web process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fakes/scoped_env.h"
#include "webview/app.h"

namespace {

std::string proc_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Kills the web processes that carry `variable` in their environment, as
// inherited from this test; whether there was one.
bool kill_web_processes_with(const std::string& variable) {
  bool killed = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (!std::ranges::all_of(pid, [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (proc_file(entry.path() / "comm") != "WebKitWebProces\n") continue;
    if (proc_file(entry.path() / "environ").find(variable + '\0') == std::string::npos) continue;
    killed = ::kill(std::stoi(pid), SIGKILL) == 0 || killed;
  }
  return killed;
}

// A page that reports each load with its query.
constexpr char kPage[] =
    "<!doctype html><title>t</title><script>"
    "window.__VANTORIUM__.invoke('loaded', {query: location.search});"
    "</script>";

TEST(PageProcess, ADeadPageProcessIsReplacedByTheReloadedPageMarkedAsSuch) {
  const std::string pid = std::to_string(::getpid());
  const std::string mark = "VANTORIUM_PAGE_PROCESS_TEST=" + pid;
  // Copied into the environment and taken out again at the end: a later
  // test reads the environment after this string is gone.
  fakes::ScopedEnv env;
  env.set("VANTORIUM_PAGE_PROCESS_TEST", pid);
  std::vector<std::string> loads;
  bool killed = false;
  webview::App* running = nullptr;
  webview::AppSpec spec;
  spec.app_id = "com.vantorium.PageProcessTest";
  spec.name = "page process test";
  spec.scheme = "vantorium-test";
  spec.window.label = "main";
  spec.window.path = "/index.html";
  spec.window.width = 400;
  spec.window.height = 300;
  spec.serve = [](std::string_view) { return webview::Response{kPage, "text/html", {}}; };
  spec.permitted = [](std::string_view, const webview::Caller&) { return true; };
  spec.invoke = [&](webview::Invocation& call) {
    loads.push_back(call.args.value("query", "?"));
    call.reply(nlohmann::json(nullptr));
    if (loads.size() == 1) killed = kill_web_processes_with(mark);
    if (loads.size() == 2 || !killed) running->exit(0);
    return true;
  };
  auto created = webview::App::create(std::move(spec));
  ASSERT_TRUE(created) << created.error();
  running = created->get();
  // A guard for a page that never comes back, removed with the app: a
  // later test that runs GLib's loop must not meet it.
  const guint guard = g_timeout_add_seconds(
      90,
      +[](gpointer app) {
        static_cast<webview::App*>(app)->exit(1);
        return G_SOURCE_REMOVE;
      },
      running);
  const int code = running->run();
  EXPECT_EQ(code, 0);
  if (code == 0) g_source_remove(guard);  // else it fired and is gone
  EXPECT_TRUE(killed);
  EXPECT_EQ(loads, (std::vector<std::string>{"", "?reloaded=crash"}));
}

}  // namespace
