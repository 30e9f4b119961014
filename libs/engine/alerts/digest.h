#pragma once

// The daily digest's lines: the rank alerts raised since the previous
// digest, as they are delivered. The scheduler keeps the digest's timing.
#include <span>
#include <vector>

#include "engine/core/alert_sender.h"
#include "quor-core/time.h"
#include "storage/repos/projects.h"
#include "storage/repos/rank_alerts.h"

namespace engine::alerts {

// The alerts created strictly after `mark`, in their order, each with its
// project's name (empty when `projects` lacks it). Exact creation times are
// compared: a whole-second reading would keep the alerts raised within the
// second after a digest out of every digest.
std::vector<AlertLine> digest_lines(std::span<const storage::repos::RankAlertRow> alerts,
                                    std::span<const storage::repos::Project> projects,
                                    quor_core::TimePoint mark);

}  // namespace engine::alerts
