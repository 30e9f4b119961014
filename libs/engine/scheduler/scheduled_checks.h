#pragma once

// Automatic rank checks: a project whose schedule (its own, or the global
// one when it inherits) has come due since its last check is queued as a
// scheduled check job, a couple per tick, so a backlog never floods the
// queue. A scheduled check that failed is tried again after a back-off
// that starts at one tick and doubles with each failure in a row, up to
// the smaller of the interval and six hours; one the user stopped waits for
// the next interval.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/time.h"
#include "storage/repos/projects.h"

namespace engine::scheduler {

inline constexpr std::size_t kMaxScheduledChecksPerTick = 2;

// The time between two automatic checks on `schedule`; nothing for Off, and
// for Inherit, which as the global schedule counts as never.
std::optional<std::chrono::seconds> check_interval(quor_core::CheckSchedule schedule);

// From -2 h to just under +2 h, derived from the last check time (whole
// seconds) and the project id: projects checked together fall due spread
// out, each at the same point at every tick until it is checked again.
std::chrono::seconds check_jitter(quor_core::TimePoint last_checked_at, std::int64_t project_id);

// Queues a scheduled check (all markets, not forced) for at most
// kMaxScheduledChecksPerTick due projects, never-checked ones first, then
// the longest unchecked, then by id. A project that already has a queued or
// running check is passed over without using a place. Jobs queued before a
// failure stay queued.
std::expected<void, ApiError> queue_scheduled_checks(const Engine& engine);

}  // namespace engine::scheduler
