/*
 * Implements JobCtx, the handle through which a workflow writes progress and sits out store
 * throttling. report_progress and show_pause both write through set_job_progress and then
 * publish_job, so each change to the row reaches listeners. pause_for_throttle counts consecutive
 * throttles in a shared atomic and picks a step from kThrottlePauseMinutes. It records the resume
 * time in the engine's pause registry, sleeps on the engine clock against the stop token, and
 * clears the entry afterwards.
 */
#include "engine/jobs/job_ctx.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/base/db_call.h"
#include "engine/jobs/job_events.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

namespace repos = storage::repos;

namespace {

// "Paused until 00:03": the resume time of day in UTC.
std::string pause_note(quor_core::TimePoint until) {
  // Subtracting the time floored to whole days leaves the time since midnight. For example,
  // 00:03:59 gives hours 0 and minutes 3, so the seconds are dropped, not rounded.
  const auto since_midnight = until - std::chrono::floor<std::chrono::days>(until);
  const auto hours = std::chrono::floor<std::chrono::hours>(since_midnight);
  const auto minutes = std::chrono::floor<std::chrono::minutes>(since_midnight - hours);
  return fmt::format("Paused until {:02}:{:02}", hours.count(), minutes.count());
}

std::chrono::nanoseconds pause_length(std::uint32_t throttles, double scale) {
  // Clamped to 1..6 before indexing, so a count of 0 still reads the first step. The 3rd throttle
  // with scale 0.5 reads 5 minutes and gives 150 seconds.
  const int minutes = kThrottlePauseMinutes[std::clamp<std::uint32_t>(throttles, 1, 6) - 1];
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(minutes * 60.0 * scale));
}

}  // namespace

JobCtx::JobCtx(std::shared_ptr<const Engine> engine, std::stop_token stop, std::int64_t job_id)
    : engine_(std::move(engine)),
      stop_(std::move(stop)),
      throttles_(std::make_shared<std::atomic<std::uint32_t>>(0)),
      job_id_(job_id) {}

std::expected<void, ApiError> JobCtx::report_progress(std::uint32_t done, std::uint32_t total,
                                                      std::optional<std::string> message) const {
  // The stop is checked before the missing-row case, so a stopped context fails even with no row.
  if (is_cancelled()) return std::unexpected(cancelled_error());
  if (job_id_ == 0) return {};
  const auto row = TRY(with_db(engine_->db(), [&](storage::Connection& conn) {
    // Total is raised to done: done 12 with total 10 stores 12 of 12.
    return repos::set_job_progress(conn, job_id_, done, std::max(done, total), message);
  }));
  publish_job(*engine_, row);
  return {};
}

std::expected<void, ApiError> JobCtx::pause_for_throttle(const ApiError& throttled) const {
  // fetch_add returns the old value, so the first throttle sees 1; the count goes up even when
  // this call then gives up.
  const std::uint32_t throttles = throttles_->fetch_add(1) + 1;
  // Only counts above six give up, so the 7th and later throttles fail without touching the pause
  // registry.
  if (throttles > kThrottlePauseMinutes.size()) {
    return std::unexpected(ApiError(ErrorCode::RateLimited,
                                    "The store keeps throttling requests: " + throttled.message));
  }
  const auto length = pause_length(throttles, engine_->config().throttle_pause_scale);
  const auto until =
      engine_->clock().now() + std::chrono::duration_cast<quor_core::TimePoint::duration>(length);
  // Registered before the note is published, so the view sent by show_pause can already carry the
  // resume time.
  engine_->pauses().pause_until(job_id_, until);
  if (job_id_ != 0) show_pause(pause_note(until));
  // The engine's clock, so tests sit out a pause in no time.
  const bool elapsed = engine_->clock().sleep(length, stop_);
  // Cleared whether the sleep finished or was cut short, so a stopped job keeps no stale resume
  // time.
  engine_->pauses().clear(job_id_);
  // sleep returns false when the stop token fired before the length ran out.
  if (!elapsed) return std::unexpected(cancelled_error());
  return {};
}

// Keeps the row's counts and shows the note; the pause goes on whatever
// fails here (a row no longer running, say).
void JobCtx::show_pause(const std::string& note) const {
  // The current counts are read first so that the note is the only thing the progress write
  // changes.
  const auto current = with_db(
      engine_->db(), [&](storage::Connection& conn) { return repos::get_job(conn, job_id_); });
  if (!current) return;
  const auto row = with_db(engine_->db(), [&](storage::Connection& conn) {
    return repos::set_job_progress(conn, job_id_, current->done_units, current->total_units, note);
  });
  if (row) publish_job(*engine_, *row);
}

}  // namespace engine::jobs
