/*
 * Lends prepared statements out by SQL text: take removes a match so only one user holds it, and
 * give_back resets it and puts it first, finalising it instead if a copy is already cached, or
 * finalising the oldest once the list passes kCapacity.
 */
#include "storage/statement_cache.h"

#include <sqlite3.h>

#include <algorithm>

namespace storage {
namespace {

std::string_view sql_of(sqlite3_stmt* stmt) {
  return sqlite3_sql(stmt);
}

}  // namespace

sqlite3_stmt* StatementCache::take(std::string_view sql) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](sqlite3_stmt* s) { return sql_of(s) == sql; });
  if (it == entries_.end()) return nullptr;
  sqlite3_stmt* stmt = *it;
  entries_.erase(it);
  return stmt;
}

void StatementCache::give_back(sqlite3_stmt* stmt) {
  // Resetting and clearing bindings here means a later take starts with no row pending and every
  // parameter NULL.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const std::string_view sql = sql_of(stmt);
  // A second statement of the same text was in use at the same time; one copy is enough.
  if (std::any_of(entries_.begin(), entries_.end(),
                  [&](sqlite3_stmt* s) { return sql_of(s) == sql; })) {
    sqlite3_finalize(stmt);
    return;
  }
  entries_.push_front(stmt);
  if (entries_.size() > kCapacity) {
    sqlite3_finalize(entries_.back());
    entries_.pop_back();
  }
}

void StatementCache::clear() {
  for (sqlite3_stmt* stmt : entries_) sqlite3_finalize(stmt);
  entries_.clear();
}

}  // namespace storage
