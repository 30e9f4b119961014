#pragma once

// The daily alert digest: with the "daily" rhythm and a channel on, one
// summary a day of the rank alerts raised since the previous one.
#include <chrono>
#include <expected>
#include <span>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/alert_sender.h"
#include "engine/core/engine.h"
#include "quor-core/time.h"
#include "storage/repos/projects.h"
#include "storage/repos/rank_alerts.h"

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

// The digest's lines: the alerts created strictly after `mark`, in their
// order, each with its project's name (empty when `projects` lacks it).
// Exact creation times are compared: a whole-second reading would keep the
// alerts raised within the second after a digest out of every digest.
std::vector<AlertLine> digest_lines(std::span<const storage::repos::RankAlertRow> alerts,
                                    std::span<const storage::repos::Project> projects,
                                    quor_core::TimePoint mark);

}  // namespace engine::scheduler
