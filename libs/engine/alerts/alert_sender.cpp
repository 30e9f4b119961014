/*
 * Handles alert batches while delivery is unavailable. An empty batch, or stored channels with
 * neither Slack nor e-mail on, succeeds without sending; a failed channel read or any channel on
 * returns an error.
 */
#include "engine/alerts/alert_sender.h"

#include "engine/engine.h"
#include "storage/repos/settings.h"

namespace engine {

std::expected<void, ApiError> UndeliverableAlerts::send_alert_summary(
    const Engine& engine, std::string_view, std::span<const AlertLine> alerts) {
  if (alerts.empty()) return {};
  const auto channels = storage::repos::read_alert_channels(engine.db());
  if (!channels) return std::unexpected(ApiError::from_storage(channels.error()));
  if (!channels->slack_ref && !channels->email) return {};
  return std::unexpected(
      ApiError(ErrorCode::Unsupported, "alert delivery is not available in this build"));
}

}  // namespace engine
