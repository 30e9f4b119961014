#pragma once

// The host services the engine asks of the desktop: the self-update (its
// status, check and installation), desktop notifications, feedback and
// alert e-mail through the vendor's service, and the user's answer to an
// AI agent's publish.
#include "engine/core/host.h"
#include "shell/host/publish_question.h"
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
  engine::PublishAnswer confirm_publish(const engine::PublishSummary& summary,
                                        std::stop_token stop) override;
  engine::PublishAnswer confirm_agent_request(const engine::AgentRequestQuestion& question,
                                              std::stop_token stop) override;

 private:
  webview::AppHandle& app_;
  ServiceClients clients_;
  SelfUpdate updates_;
  PublishConfirmation confirmation_;
};

}  // namespace vantorium_desktop_lib
