#pragma once

// The daily alert digest's timing: with the "daily" rhythm and a channel on,
// one summary a day of the rank alerts raised since the previous one (its
// lines: alerts/digest.h).
#include <chrono>
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::scheduler {

inline constexpr std::chrono::seconds kDigestPeriod = std::chrono::days(1);

// Does nothing unless the rhythm is "daily" and a webhook or e-mail is on.
// The first due call only stores the starting mark
// ("alerts.digest_sent_at"); later ones wait until a full kDigestPeriod has
// passed since the mark, send the listed alerts created after it and move
// the mark to now, also when the sending failed (those alerts are not
// offered again). Fails with the sending's error, or with the mark's write
// failure when that failed too. No lock is held while sending.
std::expected<void, ApiError> send_daily_digest(const Engine& engine);

}  // namespace engine::scheduler
