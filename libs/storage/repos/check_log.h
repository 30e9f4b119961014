#pragma once

// The check log: one row for every phrase a rank check looks up, whatever
// its outcome. Rows are only ever inserted and purged.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"

namespace storage::repos {

// How one lookup ended. A cancelled lookup is "failed"; only the store's
// throttling is "rate_limited".
enum class CheckOutcome : std::uint8_t { Fetched, Cached, Failed, RateLimited };

struct CheckLogEntry {
  std::int64_t project_id = 0;
  std::int64_t job_id = 0;  // 0 or negative: no job
  quor_core::Store store = quor_core::Store::Apple;
  std::string country;  // normalised when written
  std::string phrase;   // written as given
  CheckOutcome outcome = CheckOutcome::Fetched;
  std::string error;  // the lookup's error message; kept for failed and rate-limited only
  // How long the lookup took, as the caller's clock measured it.
  std::chrono::milliseconds duration{0};
};

// Writes the entry with its duration (a negative one as 0) and `now` as its
// check time. Invalid for a country that is not a two-letter code.
std::expected<void, StorageError> insert_check_log(Connection& conn, const CheckLogEntry& entry,
                                                   quor_core::TimePoint now);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::CheckOutcome>
    : NamedEnum<EnumColumn<repos::CheckOutcome>, repos::CheckOutcome> {
  static constexpr std::string_view kName = "CheckOutcome";
  static constexpr std::array<std::string_view, 4> kTexts = {"fetched", "cached", "failed",
                                                             "rate_limited"};
};

}  // namespace storage
