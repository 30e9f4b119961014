#include "engine/views/alert_channels.h"

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "quor-core/vocab.h"
#include "storage/repos/settings.h"

namespace engine::views {

std::expected<JsonText, ApiError> alert_channels(const Engine& engine) {
  const auto channels = TRY(from_storage(storage::repos::read_alert_channels(engine.db())));
  const auto email_to = engine.host().account_email();
  nlohmann::ordered_json value;
  value["slack"] = channels.slack_ref.has_value();
  value["slackHint"] = channels.slack_hint ? nlohmann::ordered_json(*channels.slack_hint) : nullptr;
  value["email"] = channels.email;
  value["emailTo"] = email_to ? nlohmann::ordered_json(*email_to) : nullptr;
  value["digest"] = quor_core::kAlertDigestNames[static_cast<std::size_t>(channels.digest)];
  value["lastDeliveryError"] =
      channels.last_error ? nlohmann::ordered_json(*channels.last_error) : nullptr;
  return JsonText{value.dump()};
}

}  // namespace engine::views
