#pragma once

// Shared test set-up: a fresh temporary data folder per test, a migrated
// database in it, and a capture of the log records.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/log.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/db.h"
#include "storage/error.h"
#include "storage/shared_connection.h"
#include "tests/fakes/log_capture.h"
#include "tests/fakes/temp_dir.h"

namespace storage::testing {

using TempDir = fakes::TempDir;

using fakes::field;
using fakes::LogCapture;

// The value of a result that must have succeeded, by value (so a loop over
// it owns what it walks).
template <typename T>
T ok(std::expected<T, StorageError> result) {
  EXPECT_TRUE(result.has_value()) << result.error().message();
  return result ? *std::move(result) : T{};
}

// Two fixed instants a second apart, for rows that record when they changed.
inline const quor_core::TimePoint kT1 = quor_core::from_unix_millis(1'000);
inline const quor_core::TimePoint kT2 = quor_core::from_unix_millis(2'000);

// Reads one integer with a one-off query ("SELECT count(*) FROM ...").
std::int64_t query_int(Connection& conn, std::string_view sql);

// Tests on an open, migrated database, with its lock held.
class StorageTest : public ::testing::Test {
 protected:
  StorageTest();
  Connection& conn() { return **lock_; }
  // Inserts an app project of `store` with this store app id; its id.
  std::int64_t add_project(std::string_view store_app_id,
                           quor_core::Store store = quor_core::Store::Apple);

  TempDir dir_;
  std::optional<SharedConnection> db_;
  std::optional<SharedConnection::Lock> lock_;
};

}  // namespace storage::testing
