#pragma once

// A host with nothing to say: an idle update status, success for what it is
// asked to do, no notifications and no approval to publish. A test's host
// overrides only the answers its test watches.
#include <expected>
#include <stop_token>
#include <string_view>

#include "engine/core/host.h"

namespace engine::testing {

class QuietHost : public HostServices {
 public:
  UpdateStatus update_status() override { return UpdateStatus::idle("9.9.9"); }
  std::expected<UpdateStatus, ApiError> check_updates(std::stop_token) override {
    return update_status();
  }
  std::expected<void, ApiError> install_update(std::stop_token) override { return {}; }
  std::expected<void, ApiError> send_feedback(Feedback, std::stop_token) override { return {}; }
  void notify(std::string_view, std::string_view) override {}
  std::expected<void, ApiError> send_alert_email(const AlertEmailRequest&,
                                                 std::stop_token) override {
    return {};
  }
  PublishAnswer confirm_publish(const PublishSummary&, std::stop_token) override {
    return PublishAnswer::Refused;
  }
};

}  // namespace engine::testing
