#pragma once

// The bytes that all connections of one bridge server hold together: the
// lines queued for their clients and the request lines they are still
// reading. Each connection's own bounds keep one client in check; this one
// keeps many of them from adding up to more than the engine can spare.
//
// What a client asked for (its request lines, their replies) may take the
// whole budget; what it did not ask for (event notifications) only three
// quarters of it, so that events piling up for clients that do not read
// leave room to answer the clients that do. Once that part is spent, the
// server lets go the clients that are behind (short_of_room).
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace engine::ipc {

enum class Need { Asked, Unasked };

class ByteBudget {
 public:
  explicit ByteBudget(std::size_t limit) : limit_(limit) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Takes `bytes` when they fit under the limit for `need` beside what is
  // taken; false, taking nothing, when they do not.
  bool take(std::size_t bytes, Need need = Need::Asked);
  void give_back(std::size_t bytes);
  std::size_t taken() const { return taken_.load(); }

  // Whether an unasked line found no room since the last call.
  bool short_of_room() { return refused_unasked_.exchange(false); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> taken_ = 0;
  std::atomic<bool> refused_unasked_ = false;
};

// What one holder (a reply queue, a line buffer) has taken of a budget,
// given back as it shrinks and when it goes. Without a budget it only
// counts. Not shared between threads: its holder's own lock or thread
// guards it.
class BudgetShare {
 public:
  explicit BudgetShare(std::shared_ptr<ByteBudget> budget) : budget_(std::move(budget)) {}
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() { hold(0); }

  // Makes the share `bytes`; false, leaving it as it was, when the growth
  // does not fit in the budget.
  bool hold(std::size_t bytes, Need need = Need::Asked);
  std::size_t held() const { return held_; }
  // The most it has held.
  std::size_t most() const { return most_; }

 private:
  const std::shared_ptr<ByteBudget> budget_;
  std::size_t held_ = 0;
  std::size_t most_ = 0;
};

// The memory `text` holds: the string itself and, once its characters no
// longer fit inside it, its buffer with the terminating null.
std::size_t held_by(const std::string& text);

}  // namespace engine::ipc
