/*
 * Each method of the three registries takes that registry's mutex for a single map operation and
 * returns copies, so no caller holds a reference into a map once the lock is gone.
 */
#include "engine/core/registries.h"

namespace engine {

void JobRegistry::add(std::int64_t job_id, std::stop_source stop) {
  std::lock_guard lock(mutex_);
  // Adding an id twice replaces the earlier stop source, so a later cancel reaches only the newest
  // one.
  running_.insert_or_assign(job_id, std::move(stop));
}

void JobRegistry::remove(std::int64_t job_id) {
  std::lock_guard lock(mutex_);
  running_.erase(job_id);
}

bool JobRegistry::cancel(std::int64_t job_id) {
  // Starts with no stop state; the copy taken under the lock then shares the job's stop state,
  // because copying a stop_source keeps the same state.
  std::stop_source stop(std::nostopstate);
  {
    std::lock_guard lock(mutex_);
    auto found = running_.find(job_id);
    if (found == running_.end()) return false;
    stop = found->second;
  }
  // Outside the lock: a stop runs the callbacks registered on the job's
  // token, which may take locks of their own.
  stop.request_stop();
  return true;
}

bool JobRegistry::contains(std::int64_t job_id) const {
  std::lock_guard lock(mutex_);
  return running_.contains(job_id);
}

std::size_t JobRegistry::size() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

bool BusyProjects::try_mark(std::int64_t project_id) {
  std::lock_guard lock(mutex_);
  // insert's second is false when the id was already there, which makes the test and the mark one
  // step under the lock.
  return busy_.insert(project_id).second;
}

void BusyProjects::clear(std::int64_t project_id) {
  std::lock_guard lock(mutex_);
  busy_.erase(project_id);
}

bool BusyProjects::contains(std::int64_t project_id) const {
  std::lock_guard lock(mutex_);
  return busy_.contains(project_id);
}

std::vector<std::int64_t> BusyProjects::ids() const {
  std::lock_guard lock(mutex_);
  return {busy_.begin(), busy_.end()};
}

void PausedJobs::pause_until(std::int64_t job_id, quor_core::TimePoint until) {
  std::lock_guard lock(mutex_);
  until_.insert_or_assign(job_id, until);
}

void PausedJobs::clear(std::int64_t job_id) {
  std::lock_guard lock(mutex_);
  until_.erase(job_id);
}

std::optional<quor_core::TimePoint> PausedJobs::paused_until(std::int64_t job_id) const {
  std::lock_guard lock(mutex_);
  auto found = until_.find(job_id);
  if (found == until_.end()) return std::nullopt;
  return found->second;
}

}  // namespace engine
