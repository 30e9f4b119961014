/*
 * Reads the stored alert channels and returns them as one AlertChannels record serialized to JSON
 * text; a failed storage read is the only error.
 */
#include "engine/views/alert_channels.h"

#include <nlohmann/json.hpp>

#include "engine/api/alert_channels.h"
#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "quor-core/vocab.h"
#include "storage/repos/settings.h"

namespace engine::views {

std::expected<JsonText, ApiError> alert_channels(const Engine& engine) {
  const auto channels = TRY(from_storage(storage::repos::read_alert_channels(engine.db())));
  // Slack shows only whether a reference exists, and the recipient address comes from the host's
  // account, not from storage.
  const api::AlertChannels reply{.slack = channels.slack_ref.has_value(),
                                 .slack_hint = channels.slack_hint,
                                 .email = channels.email,
                                 .email_to = engine.host().account_email(),
                                 .digest = channels.digest,
                                 .last_delivery_error = channels.last_error};
  return JsonText{api::to_value(reply).dump()};
}

}  // namespace engine::views
