/*
 * Tests EngineDetailsStorage, which keeps cached app details and per-language texts in the engine
 * database. Each test opens a fresh database in a temporary folder and captures log records. write
 * stores details together with one text, read returns details for the listed packages under a time
 * bound, and read_text returns texts for one language. Failures never throw: they log a warning,
 * and a failed read returns nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine_details_storage.h"
#include "libs/storage/tests/storage_fixture.h"
#include "quor-core/time.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using store_google::CachedDetails;
using store_google::CachedText;
using Packages = std::vector<std::string>;

// A fixed fetch time, so that reads can be bounded exactly at it or just after it.
const quor_core::TimePoint kFetched = quor_core::from_unix_millis(1'700'000'000'000);

CachedDetails details(std::string package, std::string developer) {
  return CachedDetails{5000,    std::move(package), std::move(developer), "icon", {}, 4.5f, 12,
                       kFetched};
}

CachedText text(std::string package, std::string language, std::string name) {
  return CachedText{std::move(package), std::move(language), std::move(name), {}, kFetched};
}

storage::SharedConnection open_in(const storage::testing::TempDir& dir) {
  return storage::open_database(storage::database_file(dir.path())).value();
}

class EngineDetailsStorageTest : public ::testing::Test {
 protected:
  storage::testing::TempDir dir_;
  // Declared after dir_ so that the folder exists before the database opens in it, since members
  // are initialized in declaration order.
  storage::SharedConnection db_ = open_in(dir_);
  EngineDetailsStorage store_{db_};
  storage::testing::LogCapture logs_;
};

TEST_F(EngineDetailsStorageTest, WritesAndReadsDetailsAndTextsPerLanguage) {
  // A second write for the same package replaces the details and adds a German text, and the
  // English text stays.
  store_.write(details("com.a.b", "Old"), text("com.a.b", "en-us", "English"));
  store_.write(details("com.a.b", "New"), text("com.a.b", "de", "Deutsch"));
  const auto read = store_.read(Packages{"com.a.b", "com.none"}, kFetched);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], details("com.a.b", "New"));
  // The padded, mixed-case language still matches the stored en-us text.
  const auto english = store_.read_text(Packages{"com.a.b"}, " EN-us ", kFetched);
  ASSERT_EQ(english.size(), 1u);
  EXPECT_EQ(english[0], text("com.a.b", "en-us", "English"));
  EXPECT_EQ(store_.read_text(Packages{"com.a.b"}, "de", kFetched).size(), 1u);
  // A bound one millisecond past the fetch time already misses the row.
  EXPECT_TRUE(store_.read(Packages{"com.a.b"}, kFetched + 1ms).empty());
  EXPECT_TRUE(logs_.with_message("app cache read failed").empty());
}

TEST_F(EngineDetailsStorageTest, FailuresAreWarningsAndMisses) {
  CachedDetails too_many = details("com.a.b", "Dev");
  // An installs count beyond what storage accepts makes the whole write fail.
  too_many.installs = UINT64_MAX;
  store_.write(too_many, text("com.a.b", "en", "Name"));
  const auto write_failed = logs_.with_message("app cache write failed");
  ASSERT_EQ(write_failed.size(), 1u);
  EXPECT_EQ(write_failed[0].target, "engine::details_store");
  EXPECT_EQ(storage::testing::field(write_failed[0], "package"), "com.a.b");
  EXPECT_EQ(storage::testing::field(write_failed[0], "error"),
            "invalid input: installs out of range");
  // The failed write stored neither the details row nor the text row.
  EXPECT_TRUE(store_.read_text(Packages{"com.a.b"}, "en", kFetched).empty());  // neither row

  // Throwing while the lock is held poisons it, so the later reads cannot lock.
  try {
    auto held = db_.lock();
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(store_.read(Packages{"com.a.b"}, kFetched).empty());
  EXPECT_TRUE(store_.read_text(Packages{"com.a.b"}, "en", kFetched).empty());
  // Each kind of read logs its own warning once: one for details and one for texts.
  const auto read_failed = logs_.with_message("app cache read failed");
  ASSERT_EQ(read_failed.size(), 1u);
  EXPECT_EQ(storage::testing::field(read_failed[0], "error"), "database lock poisoned");
  EXPECT_EQ(logs_.with_message("app cache text read failed").size(), 1u);
}

}  // namespace
}  // namespace engine
