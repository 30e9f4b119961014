#pragma once

// Stored search snapshots for tests, written as the rank check stores them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/day.h"

namespace storage::testing {

struct StoredSnapshot {
  std::string phrase;
  std::string day;  // as stored, "YYYY-MM-DD"
  std::string result_ids = "[]";
  std::string country = "us";
  quor_core::Store store = quor_core::Store::Apple;
  std::string top = "[]";
  std::optional<std::int64_t> volume = std::nullopt;
  std::optional<std::int64_t> difficulty = std::nullopt;
  std::int64_t checked_at = 0;
};

// `day` moved back by `days`, as stored.
std::string stored_day_before(Day day, int days);

// The day the board tests read on, and a day that many days before it.
inline const Day kBoardDay = parse_day_column("2024-05-31").value();
inline std::string board_day_before(int days) {
  return stored_day_before(kBoardDay, days);
}

// The new row's id.
std::int64_t store_snapshot(Connection& conn, const StoredSnapshot& snapshot);

// Rows that every snapshot read refuses, each its own phrase in "us" (stored
// with the check constraints off): a bad day, unreadable result ids, a card
// without its fields, metrics out of range.
std::vector<StoredSnapshot> unreadable_snapshots();

}  // namespace storage::testing
