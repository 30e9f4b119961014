#pragma once

// The host services the engine asks of the desktop: the update status of
// this version, desktop notifications, and the vendor's service clients
// for feedback and alert e-mail, and the user's answer to an AI agent's
// publish. Updates, feedback and alert e-mail answer as the engine's
// default host does until the desktop serves them.
#include "engine/core/default_host.h"
#include "engine/core/host.h"
#include "shell/host/publish_question.h"
#include "shell/host/service_clients.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

class DesktopHost final : public engine::HostServices {
 public:
  DesktopHost(webview::AppHandle& app, ServiceClients clients);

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

 private:
  webview::AppHandle& app_;
  ServiceClients clients_;       // for feedback and alert e-mail
  engine::DefaultHost pending_;  // answers what the desktop does not serve yet
  PublishConfirmation confirmation_;
};

}  // namespace vantorium_desktop_lib
