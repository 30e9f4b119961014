#pragma once

// Bounds how many AI calls run at once across the engine: each AI task
// holds an AiPermit around its structured completion. Callers that find
// the pool full wait in line, served by priority (1 before 0) and then in
// order of arrival. The mutex is held only for bookkeeping, never while a
// caller waits or runs its call.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace ai {

struct AiPoolStats {
  unsigned capacity = 0;
  unsigned in_use = 0;
  unsigned waiting = 0;  // queued callers still waiting

  friend bool operator==(const AiPoolStats&, const AiPoolStats&) = default;
};

class AiPool;

// One slot; destroying it gives the slot back.
class AiPermit {
 public:
  explicit AiPermit(std::shared_ptr<AiPool> pool) : pool_(std::move(pool)) {}
  AiPermit(AiPermit&&) noexcept = default;
  AiPermit& operator=(AiPermit&& other) noexcept;
  AiPermit(const AiPermit&) = delete;
  AiPermit& operator=(const AiPermit&) = delete;
  ~AiPermit();

 private:
  std::shared_ptr<AiPool> pool_;
};

class AiPool : public std::enable_shared_from_this<AiPool> {
 public:
  static constexpr unsigned kMinCapacity = 1;
  static constexpr unsigned kMaxCapacity = 4;
  static constexpr unsigned kStartCapacity = 2;

  static std::shared_ptr<AiPool> create();

  // Waits for a slot without limit; none when the token is stopped first,
  // in which case a slot already handed over passes on to the next caller.
  std::optional<AiPermit> acquire(std::uint8_t priority, std::stop_token token);
  // Clamped to 1..4. Shrinking takes no slot from a holder.
  void resize(unsigned capacity);
  AiPoolStats stats() const;

 private:
  friend class AiPermit;

  struct Turn {
    bool handed = false;  // a slot was given to this caller
    bool closed = false;  // the caller left the line
  };
  struct Waiter {
    std::uint64_t seq = 0;
    std::uint8_t priority = 0;
    std::shared_ptr<Turn> turn;
  };
  // The greatest waiter sits on top: higher priority, then earlier arrival.
  struct ServedLater {
    bool operator()(const Waiter& a, const Waiter& b) const {
      if (a.priority != b.priority) return a.priority < b.priority;
      return a.seq > b.seq;
    }
  };

  AiPool() = default;
  void release();
  // Passes free slots to live waiters; the mutex is held.
  void hand_over();

  mutable std::mutex mutex_;
  std::condition_variable_any turn_ready_;
  unsigned capacity_ = kStartCapacity;
  unsigned in_use_ = 0;
  std::uint64_t next_seq_ = 0;
  std::vector<Waiter> waiters_;  // a heap ordered by ServedLater
};

}  // namespace ai
