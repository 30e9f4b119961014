#pragma once

// The host answers of an engine without a desktop shell: an idle update
// status, "unsupported" for what only the desktop program can do, no
// notifications and no approval to publish. Every answer is immediate.
#include <string>

#include "engine/core/host.h"

namespace engine {

class DefaultHost final : public HostServices {
 public:
  // Reports the version of this build.
  DefaultHost();

  UpdateStatus update_status() override;
  std::expected<UpdateStatus, ApiError> check_updates(std::stop_token stop) override;
  std::expected<void, ApiError> install_update(std::stop_token stop) override;
  std::expected<void, ApiError> send_feedback(Feedback feedback, std::stop_token stop) override;
  void notify(std::string_view title, std::string_view body) override;
  std::expected<void, ApiError> send_alert_email(const AlertEmailRequest& request,
                                                 std::stop_token stop) override;
  PublishAnswer confirm_publish(const PublishSummary& summary, std::stop_token stop) override;

 private:
  std::string version_;
};

}  // namespace engine
