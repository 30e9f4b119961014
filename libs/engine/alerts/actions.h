#pragma once

// The user's alert actions: marking alerts read, clearing the list, saving
// how alerts leave the program and testing one channel.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"

namespace engine::alerts {

inline constexpr std::string_view kSlackTestText =
    "*Vantorium* is connected. Rank alerts will show up here.";

// `ids` given: each must be a positive id, else nothing is marked. None:
// every alert of the current list.
std::expected<void, ApiError> mark_alerts_read(const Engine& engine,
                                               const std::optional<std::vector<std::string>>& ids);

// Marks the current list read and starts it afresh from now.
std::expected<void, ApiError> clear_alerts(const Engine& engine);

// `slack_webhook`: none keeps the stored webhook, a blank text removes it,
// any other text must be a Slack incoming-webhook URL. Clears the last
// delivery error.
std::expected<void, ApiError> save_alert_channels(const Engine& engine,
                                                  const std::optional<std::string>& slack_webhook,
                                                  bool email, quor_core::AlertDigest digest);

// Sends a test through one channel; the stored channels stay as they are.
std::expected<void, ApiError> test_alert_channel(const Engine& engine, api::AlertChannelId channel,
                                                 std::stop_token stop);

}  // namespace engine::alerts
