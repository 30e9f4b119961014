/*
 * Tests save_serp_snapshot and the serp_row and serp_page conversions. A save trims and lowercases
 * the country, trims the phrase, and stores the result ids and cards as JSON text, with checked_at
 * in whole milliseconds. When the last argument is true, Google Play pages also get volume and
 * difficulty estimates. A second save for the same country, the same phrase ignoring case and the
 * same day replaces the row in place and keeps the first spelling of the phrase. A bad country or
 * a blank phrase is refused before anything is written.
 */
#include "engine/checks/serp_storage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/store_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "quor-core/try.h"

namespace engine::checks {
namespace {

using namespace std::chrono_literals;
using quor_core::AppSummary;
using quor_core::Store;
using storage::repos::SerpSnapshot;
using testing::app_card;

// The columns as stored, NULLs as "null".
struct StoredRow {
  // These are the text columns as read, with volume and difficulty cast to text. checked_at holds
  // the stored unix milliseconds.
  std::string country, phrase, day, result_ids, top, volume, difficulty;
  std::int64_t checked_at = 0;

  friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

// Lets gtest print rows when a comparison fails.
std::ostream& operator<<(std::ostream& out, const StoredRow& r) {
  return out << r.country << " | " << r.phrase << " | " << r.day << " | " << r.result_ids << " | "
             << r.top << " | " << r.volume << " | " << r.difficulty << " | " << r.checked_at;
}

class SerpStorageTest : public testing::EngineTest {
 protected:
  static SerpSnapshot page(Store store, std::string country, std::string phrase,
                           std::vector<AppSummary> top) {
    SerpSnapshot p;
    p.store = store;
    p.country = std::move(country);
    p.phrase = std::move(phrase);
    p.day = 2023y / 11 / 14;
    // This is 1'700'000'000'123 ms plus 456789 ns. Only whole milliseconds are stored, so the
    // saved value reads back as 1'700'000'000'123.
    p.checked_at = quor_core::from_unix_millis(1'700'000'000'123) + 456789ns;
    for (const AppSummary& app : top) p.result_ids.push_back(app.id);
    p.top = std::move(top);
    return p;
  }

  std::vector<StoredRow> stored_rows() {
    auto lock = engine_->db().lock();
    auto text = [](const storage::Row& row, int column) -> std::string {
      auto value = row.get<std::optional<std::string>>(column);
      // A NULL column, or a read that fails, becomes "null".
      return value && *value ? **value : "null";
    };
    auto rows = storage::testing::test_sql(**lock).query_all(
        "SELECT country, phrase, day, result_ids, top, CAST(volume AS TEXT), "
        "CAST(difficulty AS TEXT), checked_at FROM serp_snapshots ORDER BY id",
        [&](const storage::Row& row) -> std::expected<StoredRow, storage::StorageError> {
          return StoredRow{text(row, 0), text(row, 1), text(row, 2), text(row, 3),
                           text(row, 4), text(row, 5), text(row, 6), TRY(row.get<std::int64_t>(7))};
        });
    EXPECT_TRUE(rows) << rows.error().message();
    return rows ? *rows : std::vector<StoredRow>{};
  }
};

TEST_F(SerpStorageTest, StoresEveryColumnInItsFixedFormAndReadsItBack) {
  AppSummary full = app_card(Store::Apple, "1", 1200);
  full.name = "Habit \"One\"";
  full.subtitle = "Sub";
  full.developer = "Dev";
  full.icon_url = "https://i/1.png";
  full.store_url = "https://apps/1";
  full.genre = "Health";
  full.rating = 4.7f;
  AppSummary whole = app_card(Store::Apple, "2");
  // A whole-number rating is stored as 4.0.
  whole.rating = 4.0f;
  AppSummary odd = app_card(Store::Google, "com.x", 3);
  // A NaN rating is stored as JSON null and reads back as nullopt.
  odd.rating = std::numeric_limits<float>::quiet_NaN();
  odd.installs = 500;
  // The country " US " is saved as "us", and the phrase "  Habit Tracker " as "Habit Tracker".
  const SerpSnapshot given = page(Store::Apple, " US ", "  Habit Tracker ", {full, whole, odd});

  auto saved = save_serp_snapshot(*engine_, given, true);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(stored_rows(),
            (std::vector<StoredRow>{{
                "us",
                "Habit Tracker",
                "2023-11-14",
                R"(["1","2","com.x"])",
                R"([{"store":"apple","id":"1","name":"Habit \"One\"","subtitle":"Sub",)"
                R"("developer":"Dev","icon_url":"https://i/1.png","store_url":"https://apps/1",)"
                R"("genre":"Health","rating_count":1200,"rating":4.7,"installs":null},)"
                R"({"store":"apple","id":"2","name":"App 2","subtitle":null,"developer":null,)"
                R"("icon_url":null,"store_url":null,"genre":null,"rating_count":0,"rating":4.0,)"
                R"("installs":null},)"
                R"({"store":"google","id":"com.x","name":"App com.x","subtitle":null,)"
                R"("developer":null,"icon_url":null,"store_url":null,"genre":null,)"
                R"("rating_count":3,"rating":null,"installs":500}])",
                "null",  // App Store pages get their metrics later
                "null",
                1'700'000'000'123,
            }}));
  EXPECT_GT(saved->id, 0);
  EXPECT_EQ(saved->country, "us");
  EXPECT_EQ(saved->phrase, "Habit Tracker");
  // The fully filled card round-trips unchanged.
  EXPECT_EQ(saved->top.at(0), full);
  EXPECT_EQ(saved->top.at(2).rating, std::nullopt);
  EXPECT_EQ(saved->checked_at, quor_core::from_unix_millis(1'700'000'000'123));
}

TEST_F(SerpStorageTest, ASecondSaveOfTheDayReplacesTheRowInPlace) {
  const std::vector<AppSummary> cards = {app_card(Store::Google, "com.a", 5000),
                                         app_card(Store::Google, "com.b", 80)};
  auto first =
      save_serp_snapshot(*engine_, page(Store::Google, "us", "Habit Tracker", cards), true);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_TRUE(first->volume && first->difficulty);

  // This save has a different case for country and phrase, comes an hour later, and asks for no
  // estimates, so it replaces the first row and clears volume and difficulty.
  SerpSnapshot again = page(Store::Google, "US", "habit tracker", {cards[1]});
  again.checked_at += 1h;
  auto second = save_serp_snapshot(*engine_, again, false);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->id, first->id);
  EXPECT_EQ(second->phrase, "Habit Tracker");  // the first spelling stays
  EXPECT_EQ(second->result_ids, (std::vector<std::string>{"com.b"}));
  EXPECT_EQ(second->top, again.top);
  EXPECT_EQ(second->volume, std::nullopt);
  EXPECT_EQ(second->difficulty, std::nullopt);
  // 1'700'000'000'123 ms plus one hour (3'600'000 ms) gives 1'700'003'600'123.
  EXPECT_EQ(second->checked_at, quor_core::from_unix_millis(1'700'003'600'123));

  SerpSnapshot next_day = again;
  // A new day makes a new row, so two rows exist.
  next_day.day = 2023y / 11 / 15;
  auto third = save_serp_snapshot(*engine_, next_day, false);
  ASSERT_TRUE(third);
  EXPECT_NE(third->id, first->id);
  EXPECT_EQ(stored_rows().size(), 2u);
}

TEST_F(SerpStorageTest, OnlyGooglePlayPagesAreEstimatedOnSave) {
  struct Case {
    const char* name;
    SerpSnapshot page;
    std::optional<std::uint8_t> volume, difficulty;
  };
  SerpSnapshot ids_without_cards = page(Store::Google, "us", "b", {});
  ids_without_cards.result_ids = {"com.a"};
  // An empty Play page is estimated at 0 and 0. Play ids without cards get no estimate, and
  // neither does an App Store page.
  const std::vector<Case> cases = {
      {"empty Play page", page(Store::Google, "us", "a", {}), 0, 0},
      {"Play ids without cards", ids_without_cards, std::nullopt, std::nullopt},
      {"App Store page", page(Store::Apple, "us", "c", {app_card(Store::Apple, "1", 900)}),
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save_serp_snapshot(*engine_, c.page, true);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->volume, c.volume);
    EXPECT_EQ(saved->difficulty, c.difficulty);
  }
  // The first row, the empty Play page, stores both lists as "[]".
  EXPECT_EQ(stored_rows().at(0).result_ids, "[]");
  EXPECT_EQ(stored_rows().at(0).top, "[]");
}

TEST_F(SerpStorageTest, RefusesABadCountryOrABlankPhraseWithoutWriting) {
  struct Case {
    SerpSnapshot page;
    std::string message;
  };
  const std::vector<Case> cases = {
      {page(Store::Apple, " usa", "sleep", {}), "invalid country code ' usa'"},
      {page(Store::Google, "us", "   ", {}), "phrase must not be empty"},
  };
  for (const Case& c : cases) {
    auto saved = save_serp_snapshot(*engine_, c.page, true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), ApiError(ErrorCode::InvalidInput, c.message));
  }
  EXPECT_TRUE(stored_rows().empty());
}

TEST(SerpRow, DatesAReadPageWithTheUtcDayOfItsReadingAndReadsBack) {
  quor_core::SerpPage read;
  read.store = Store::Google;
  read.country = "de";
  read.phrase = "Habit Tracker";
  read.result_ids = {"a", "b"};
  read.top = {app_card(Store::Google, "a", 10)};
  read.details = {1, 2, 3};
  // 23:59:59.999 UTC, the last moment of the day.
  read.checked_at = quor_core::from_unix_millis(1'700'006'399'999);

  // serp_row dates the page by the UTC day of checked_at, leaves id at 0 and volume unset, and
  // drops details.
  const SerpSnapshot row = serp_row(read);
  EXPECT_EQ(storage::format_day(row.day), "2023-11-14");
  EXPECT_EQ(row.checked_at, read.checked_at);
  EXPECT_EQ(row.store, Store::Google);
  EXPECT_EQ(row.country, "de");
  EXPECT_EQ(row.phrase, "Habit Tracker");
  EXPECT_EQ(row.result_ids, read.result_ids);
  EXPECT_EQ(row.top, read.top);
  EXPECT_EQ(row.id, 0);
  EXPECT_EQ(row.volume, std::nullopt);

  read.details = {};  // a stored row knows nothing of how its cards came
  // With details cleared, converting the row back gives the page that was read.
  EXPECT_TRUE(serp_page(row) == read);
}

}  // namespace
}  // namespace engine::checks
