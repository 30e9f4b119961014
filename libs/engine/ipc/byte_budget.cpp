/*
 * Keeps the shared byte count with a compare-and-swap loop, and lets each holder change its share
 * by the difference only.
 */
#include "engine/ipc/byte_budget.h"

#include <algorithm>

namespace engine::ipc {

bool ByteBudget::take(std::size_t bytes, Need need) {
  const std::size_t limit = need == Need::Asked ? limit_ : limit_ / 4 * 3;
  std::size_t taken = taken_.load();
  do {
    // With a 128 MiB limit, unasked lines stop at 96 MiB; comparing against limit - bytes keeps
    // the sum from overflowing.
    if (bytes > limit || taken > limit - bytes) {
      if (need == Need::Unasked) refused_unasked_.store(true);
      return false;
    }
  } while (!taken_.compare_exchange_weak(taken, taken + bytes));
  return true;
}

void ByteBudget::give_back(std::size_t bytes) {
  taken_.fetch_sub(bytes);
}

bool BudgetShare::hold(std::size_t bytes, Need need) {
  if (budget_ && bytes > held_ && !budget_->take(bytes - held_, need)) return false;
  if (budget_ && bytes < held_) budget_->give_back(held_ - bytes);
  held_ = bytes;
  most_ = std::max(most_, bytes);
  return true;
}

std::size_t held_by(const std::string& text) {
  static const std::size_t inline_capacity = std::string().capacity();
  return sizeof(std::string) + (text.capacity() > inline_capacity ? text.capacity() + 1 : 0);
}

}  // namespace engine::ipc
