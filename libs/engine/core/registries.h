#pragma once

// The engine's small registries of running work. Each guards its map with
// its own mutex, held for one map operation only; none calls out while
// holding it, so they are leaf locks and can never be taken one inside
// another (or inside the database lock).
//
// Lock order of the engine: no engine code holds two engine locks at once.
// The database lock, these registries and the broadcast channel's lock are
// each taken alone, released before the next is taken and never held across
// a wait (network, child process, disk, user or another thread).
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quor-core/time.h"

namespace engine {

// Running jobs by job id, with the token that cancels each.
class JobRegistry {
 public:
  void add(std::int64_t job_id, std::stop_source stop);
  void remove(std::int64_t job_id);
  // Requests the job's stop; false when no such job runs.
  bool cancel(std::int64_t job_id);
  bool contains(std::int64_t job_id) const;
  // How many jobs run now.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::int64_t, std::stop_source> running_;
};

// Projects that have a running job; the job pump runs one job per project.
class BusyProjects {
 public:
  // False when the project was already busy.
  bool try_mark(std::int64_t project_id);
  void clear(std::int64_t project_id);
  bool contains(std::int64_t project_id) const;
  // The busy projects now, in no order.
  std::vector<std::int64_t> ids() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_set<std::int64_t> busy_;
};

// Jobs paused after store throttling, with the time they resume.
class PausedJobs {
 public:
  void pause_until(std::int64_t job_id, quor_core::TimePoint until);
  void clear(std::int64_t job_id);
  std::optional<quor_core::TimePoint> paused_until(std::int64_t job_id) const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::int64_t, quor_core::TimePoint> until_;
};

}  // namespace engine
