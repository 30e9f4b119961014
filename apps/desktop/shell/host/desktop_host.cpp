#include "shell/host/desktop_host.h"

#include <string>

#include "shell/manifest.h"

namespace vantorium_desktop_lib {

DesktopHost::DesktopHost(webview::AppHandle& app, ServiceClients clients)
    : app_(app), clients_(std::move(clients)), confirmation_(app) {}

engine::UpdateStatus DesktopHost::update_status() {
  return engine::UpdateStatus::idle(std::string(manifest::kVersion));
}

std::expected<engine::UpdateStatus, engine::ApiError> DesktopHost::check_updates(
    std::stop_token stop) {
  return pending_.check_updates(stop);
}

std::expected<void, engine::ApiError> DesktopHost::install_update(std::stop_token stop) {
  return pending_.install_update(stop);
}

std::expected<void, engine::ApiError> DesktopHost::send_feedback(engine::Feedback feedback,
                                                                 std::stop_token stop) {
  return pending_.send_feedback(std::move(feedback), stop);
}

void DesktopHost::notify(std::string_view title, std::string_view body) {
  app_.notify(std::string(title), std::string(body));
}

std::expected<void, engine::ApiError> DesktopHost::send_alert_email(
    const engine::AlertEmailRequest& request, std::stop_token stop) {
  return pending_.send_alert_email(request, stop);
}

engine::PublishAnswer DesktopHost::confirm_publish(const engine::PublishSummary& summary,
                                                   std::stop_token stop) {
  return confirmation_.ask(summary, std::move(stop));
}

}  // namespace vantorium_desktop_lib
