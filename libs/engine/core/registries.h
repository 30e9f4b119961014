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
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// One turn at a time per project, for work that must not overlap itself
// (an analytics refresh reads what it imported before and adds to it). A
// turn is held across the work's waits, which is why it is no lock of the
// order above: the holder takes the database lock and others while it
// holds its turn, and nothing takes a turn while holding a lock.
class ProjectTurns {
 public:
  // Gives the turn back when it ends.
  class Turn {
   public:
    Turn(Turn&& other) noexcept : turns_(std::exchange(other.turns_, nullptr)), id_(other.id_) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    friend class ProjectTurns;
    Turn(ProjectTurns* turns, std::int64_t project_id) : turns_(turns), id_(project_id) {}

    ProjectTurns* turns_;
    std::int64_t id_;
  };

  // Waits until no other turn of the project is held; none when `stop` is
  // requested first.
  std::optional<Turn> take(std::int64_t project_id, std::stop_token stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any released_;
  std::unordered_set<std::int64_t> held_;
};

}  // namespace engine
