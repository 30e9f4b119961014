#pragma once

// The alert channels as the settings screen reads them (never the webhook
// itself), written from their field table (records_estimates.cpp) in
// declared order.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"

namespace engine::api {

struct AlertChannels {
  bool slack = false;  // a webhook is stored
  std::optional<std::string> slack_hint;
  bool email = false;
  std::optional<std::string> email_to;  // the signed-in account's address
  quor_core::AlertDigest digest = quor_core::AlertDigest::Instant;
  std::optional<std::string> last_delivery_error;
};

nlohmann::ordered_json to_value(const AlertChannels& channels);

}  // namespace engine::api
