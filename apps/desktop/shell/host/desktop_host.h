#pragma once

// The host services the engine asks of the desktop: the self-update (its
// status, check and installation), desktop notifications, and feedback and
// alert e-mail through the vendor's service. The publish confirmation
// answers as the engine's default host does until the desktop serves it.
#include "engine/core/default_host.h"
#include "engine/core/host.h"
#include "shell/host/self_update.h"
#include "shell/host/service_clients.h"
#include "shell/host/updater.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

class DesktopHost final : public engine::HostServices {
 public:
  // Without `updater`, updates go through the Linux updater of this
  // program's own file, and a finished one restarts the program.
  DesktopHost(webview::AppHandle& app, ServiceClients clients, UpdaterFactory updater = {},
              SelfUpdate::Restart restart = {});

  engine::UpdateStatus update_status() override;
  std::expected<engine::UpdateStatus, engine::ApiError> check_updates(
      std::stop_token stop) override;
  std::expected<void, engine::ApiError> install_update(std::stop_token stop) override;
  std::expected<void, engine::ApiError> send_feedback(engine::Feedback feedback,
                                                      std::stop_token stop) override;
  void notify(std::string_view title, std::string_view body) override;
  std::expected<void, engine::ApiError> send_alert_email(const engine::AlertEmailRequest& request,
                                                         std::stop_token stop) override;
  bool confirm_publish(const engine::PublishSummary& summary, std::chrono::milliseconds timeout,
                       std::stop_token stop) override;

 private:
  webview::AppHandle& app_;
  ServiceClients clients_;
  SelfUpdate updates_;
  engine::DefaultHost pending_;  // answers what the desktop does not serve yet
};

}  // namespace vantorium_desktop_lib
