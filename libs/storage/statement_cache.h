#pragma once

// The connection's cache of prepared statements, keyed by SQL text, least
// recently used dropped first. A statement taken out is owned by its user
// and comes back when the user drops it, so two uses of one SQL text never
// share a statement and eviction never pulls one from under a user.
#include <cstddef>
#include <list>
#include <string_view>

struct sqlite3_stmt;

namespace storage {

class StatementCache {
 public:
  // A view's reads and a command's writes each use a dozen or two texts.
  static constexpr std::size_t kCapacity = 32;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() { clear(); }

  // A cached statement for `sql`, removed from the cache, or nullptr.
  sqlite3_stmt* take(std::string_view sql);
  // Resets `stmt` and keeps it as the most recently used one.
  void give_back(sqlite3_stmt* stmt);
  // Finalises every cached statement.
  void clear();

  std::size_t size() const { return entries_.size(); }

 private:
  std::list<sqlite3_stmt*> entries_;  // most recently used first
};

}  // namespace storage
