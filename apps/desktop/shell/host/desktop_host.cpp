#include "shell/host/desktop_host.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bounded_read.h"
#include "quor-core/log.h"
#include "shell/host/alert_mail.h"
#include "shell/host/feedback.h"
#include "shell/host/linux_updater.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::string_view kHostLog = "vantorium_desktop_lib::host";
// The kernel's own bound on a command line's arguments.
constexpr std::uint64_t kMaxCommandLineBytes = 2u << 20;

// The program's own file, taken at the start: once an update has replaced
// it, /proc/self/exe names the old, deleted one.
std::expected<std::filesystem::path, std::string> installed_program() {
  // A function-local static is initialized once, even under concurrent first calls. A failure is
  // cached too, so later calls return the same error.
  static const auto path = []() -> std::expected<std::filesystem::path, std::string> {
    std::error_code error;
    auto install = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return std::unexpected("cannot find the installed program: " + error.message());
    return install;
  }();
  return path;
}

UpdaterFactory linux_updater(const ServiceClient& service) {
  // The factory captures the service client by value. The install path's error string becomes the
  // factory's error, and no updater is built.
  return [service]() -> std::expected<std::unique_ptr<Updater>, std::string> {
    auto install = installed_program();
    if (!install) return std::unexpected(install.error());
    return std::make_unique<LinuxUpdater>(
        service.client, LinuxUpdaterConfig{.check_url = service.endpoint,
                                           .public_key = std::string(manifest::kUpdaterPublicKey),
                                           .install_path = *std::move(install)});
  };
}

// The new program in place of this process, with the arguments it was
// started with.
void restart_program() {
  const auto install = installed_program();
  if (!install) return;
  // /proc/self/cmdline holds the arguments separated by NUL bytes.
  auto cmdline = platform::read_file_bounded("/proc/self/cmdline", kMaxCommandLineBytes);
  if (!cmdline) return;
  std::string& line = *cmdline;
  std::vector<char*> argv;
  // The argv pointers point into `line`, which must stay alive until execv. For "app\0--x\0", the
  // pointers go to "app" and "--x", and `at` reaches 8, the size, ending the loop; a last argument
  // without a NUL stops the loop at the break.
  for (std::size_t at = 0; at < line.size(); at = line.find('\0', at) + 1) {
    argv.push_back(line.data() + at);
    if (line.find('\0', at) == std::string::npos) break;
  }
  argv.push_back(nullptr);
  ::execv(install->c_str(), argv.data());
  quor_core::log::error(kHostLog, "cannot restart after the update",
                        {{"error", std::error_code(errno, std::generic_category()).message()}});
}

}  // namespace

// The default updater reads clients_.updates, which is valid because clients_ is declared, and so
// initialized, before updates_.
DesktopHost::DesktopHost(webview::AppHandle& app, ServiceClients clients, UpdaterFactory updater,
                         SelfUpdate::Restart restart)
    : app_(app),
      clients_(std::move(clients)),
      updates_(
          std::string(manifest::kVersion),
          updater ? std::move(updater) : linux_updater(clients_.updates),
          [&app](const engine::UpdateStatus& status) {
            app.emit("updates://changed", engine::to_json(status), [](std::string_view error) {
              quor_core::log::warn(kHostLog, "cannot emit updates://changed",
                                   {{"error", std::string(error)}});
            });
          },
          restart ? std::move(restart) : SelfUpdate::Restart(&restart_program)),
      confirmation_(app) {
  (void)installed_program();  // noted before any update can replace the file
}

// The SelfUpdate's current status, read without contacting the service.
engine::UpdateStatus DesktopHost::update_status() {
  return updates_.read_status();
}

std::expected<engine::UpdateStatus, engine::ApiError> DesktopHost::check_updates(
    std::stop_token stop) {
  return updates_.check(std::move(stop));
}

std::expected<void, engine::ApiError> DesktopHost::install_update(std::stop_token stop) {
  // On success of the default path, SelfUpdate's restart hook is restart_program, which replaces
  // the process.
  return updates_.download_and_install(std::move(stop));
}

std::expected<void, engine::ApiError> DesktopHost::send_feedback(engine::Feedback feedback,
                                                                 std::stop_token stop) {
  // The feedback is moved on to the feedback service client with the caller's stop token.
  return upload_feedback(clients_.feedback, std::move(feedback), std::move(stop));
}

void DesktopHost::notify(std::string_view title, std::string_view body) {
  app_.notify(std::string(title), std::string(body));
}

std::expected<void, engine::ApiError> DesktopHost::send_alert_email(
    const engine::AlertEmailRequest& request, std::stop_token stop) {
  return post_alert_email(clients_.alert_email, request, std::move(stop));
}

engine::PublishAnswer DesktopHost::confirm_publish(const engine::PublishSummary& summary,
                                                   std::stop_token stop) {
  // Both confirmation kinds go through the same PublishConfirmation, each with its own overload of
  // ask.
  return confirmation_.ask(summary, std::move(stop));
}

engine::PublishAnswer DesktopHost::confirm_agent_request(
    const engine::AgentRequestQuestion& question, std::stop_token stop) {
  return confirmation_.ask(question, std::move(stop));
}

}  // namespace vantorium_desktop_lib
