/*
 * Opens the data folder's database directly and upserts one search snapshot dated days_back days
 * before now, failing the calling test at whichever step errs.
 */
#include "libs/engine/tests/earlier_page.h"

#include <gtest/gtest.h>

#include <chrono>

#include "quor-core/time.h"
#include "storage/db.h"
#include "storage/repos/snapshots.h"

namespace engine::testing {

void store_earlier_page(const std::filesystem::path& data_dir, std::string_view country,
                        std::string_view phrase, const std::vector<std::string>& ids,
                        int days_back) {
  std::filesystem::create_directories(data_dir);
  auto db = storage::open_database(storage::database_file(data_dir));
  ASSERT_TRUE(db) << db.error().message();
  storage::repos::SerpSnapshot page;
  page.country = country;
  page.phrase = phrase;
  // With days_back 1, the page is checked exactly 24 hours ago, and its day is that moment's UTC
  // date.
  page.checked_at = std::chrono::system_clock::now() - std::chrono::days(days_back);
  page.day = quor_core::utc_day(page.checked_at);
  page.result_ids = ids;
  auto conn = db->lock();
  ASSERT_TRUE(conn) << conn.error().message();
  const auto stored = storage::repos::upsert_snapshot(**conn, page);
  ASSERT_TRUE(stored) << stored.error().message();
}

}  // namespace engine::testing
