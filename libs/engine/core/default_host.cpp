/*
 * Implements the headless HostServices: update checks report this build's version as idle,
 * desktop-only actions fail as Unsupported, notify does nothing, and publish confirmation is
 * refused.
 */
#include "engine/core/default_host.h"

namespace engine {
namespace {

std::unexpected<ApiError> unsupported(std::string message) {
  return std::unexpected(ApiError(ErrorCode::Unsupported, std::move(message)));
}

}  // namespace

// The version text comes from the VANTORIUM_VERSION macro and is reported by every UpdateStatus
// this host returns.
DefaultHost::DefaultHost() : version_(VANTORIUM_VERSION) {}

UpdateStatus DefaultHost::update_status() {
  return UpdateStatus::idle(version_);
}

std::expected<UpdateStatus, ApiError> DefaultHost::check_updates(std::stop_token) {
  // No network check is made and the stop token is ignored; the answer is the same idle status as
  // update_status.
  return update_status();
}

std::expected<void, ApiError> DefaultHost::install_update(std::stop_token) {
  return unsupported("updates are handled by the desktop app");
}

std::expected<void, ApiError> DefaultHost::send_feedback(Feedback, std::stop_token) {
  return unsupported("feedback is sent by the desktop app");
}

void DefaultHost::notify(std::string_view, std::string_view) {}

std::expected<void, ApiError> DefaultHost::send_alert_email(const AlertEmailRequest&,
                                                            std::stop_token) {
  return unsupported("alert emails are sent by the desktop app");
}

// Nobody can be asked.
PublishAnswer DefaultHost::confirm_publish(const PublishSummary&, std::stop_token) {
  return PublishAnswer::Refused;
}

}  // namespace engine
