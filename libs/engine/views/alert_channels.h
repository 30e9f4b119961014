#pragma once

// How alerts leave the program, as the page reads it: whether Slack and
// email are on, the address mail goes to, the rhythm and the last failed
// delivery. The webhook's reference stays in the engine: only whether one
// is set and its hint are shown.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/json_text.h"
#include "engine/core/engine.h"

namespace engine::views {

// The AlertChannels record, keys in its declared order.
std::expected<JsonText, ApiError> alert_channels(const Engine& engine);

}  // namespace engine::views
