/*
 * Tests both JSON forms of AppSummary. The storage form writes every key, with null for absent
 * values, and reads back to an equal list. It reads rows as objects or as positional arrays and
 * rejects bad input with messages that give the position. The command form uses camelCase keys and
 * rounds the rating to one decimal.
 */
#include "quor-core/app_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace quor_core {
namespace {

// Sets only store, id and name. It is the expected value for a record that gives nothing but the
// required keys.
AppSummary minimal() {
  AppSummary app;
  app.store = Store::Apple;
  app.id = "1";
  app.name = "n";
  return app;
}

TEST(AppSummary, StorageFormWritesEveryKeyAndReadsBack) {
  AppSummary full = minimal();
  full.store = Store::Google;
  full.id = "com.x";
  full.name = "Photo \"Pro\"";
  full.subtitle = "s";
  full.developer = "d";
  full.icon_url = "https://i/";
  full.store_url = "https://u/";
  full.genre = "g";
  full.rating_count = 12;
  full.rating = 4.65f;
  full.installs = 1000;
  const std::vector<AppSummary> apps = {full, minimal()};
  const std::string text = app_summaries_to_storage_json(apps);
  // Keys come in a fixed order; absent optionals are written as null and a zero rating count as 0,
  // and the inner quotes are escaped.
  EXPECT_EQ(text, R"([{"store":"google","id":"com.x","name":"Photo \"Pro\"","subtitle":"s",)"
                  R"("developer":"d","icon_url":"https://i/","store_url":"https://u/","genre":"g",)"
                  R"("rating_count":12,"rating":4.65,"installs":1000},)"
                  R"({"store":"apple","id":"1","name":"n","subtitle":null,"developer":null,)"
                  R"("icon_url":null,"store_url":null,"genre":null,"rating_count":0,"rating":null,)"
                  R"("installs":null}])");
  // The round trip compares equal, including the float rating 4.65f.
  EXPECT_EQ(app_summaries_from_storage_json(text), apps);
  EXPECT_EQ(app_summaries_to_storage_json({}), "[]");

  AppSummary odd = minimal();
  odd.rating = std::numeric_limits<float>::quiet_NaN();
  // A NaN rating is written as null, not as a number JSON cannot hold.
  EXPECT_NE(app_summaries_to_storage_json({&odd, 1}).find(R"("rating":null)"), std::string::npos);
}

TEST(AppSummary, StorageFormReadingRules) {
  const auto minimal_read = app_summaries_from_storage_json(
      R"( [{"store":"apple","id":"1","name":"n","rating_count":0,"x":{"a":[1]},"y":[{}]}] )");
  ASSERT_TRUE(minimal_read) << minimal_read.error().message();
  EXPECT_EQ(*minimal_read, std::vector<AppSummary>{minimal()});

  // A positional row holds the eleven values in key order. A store written as the object
  // {"google":null} is accepted, and the integer rating 4 reads as 4.0f.
  const auto array_form = app_summaries_from_storage_json(
      R"([["google","com.x","X",null,null,null,null,null,12,4,1000],)"
      R"({"store":{"google":null},"id":"2","name":"Y","rating_count":0,"rating":null}])");
  ASSERT_TRUE(array_form) << array_form.error().message();
  EXPECT_EQ((*array_form)[0].store, Store::Google);
  EXPECT_EQ((*array_form)[0].rating, 4.0f);
  EXPECT_EQ((*array_form)[0].installs, 1000u);
  EXPECT_EQ((*array_form)[1].store, Store::Google);
  EXPECT_FALSE((*array_form)[1].rating);

  struct Case {
    std::string text;
    std::string message;
  };
  // Each message is matched exactly, position included. The second case shows that camelCase
  // command keys are not storage keys: they are skipped as unknown, so rating_count counts as
  // missing.
  const std::vector<Case> cases = {
      {R"([{"store":"apple","id":"1","name":"n","subtitle":"s","developer":"d","icon_url":"i",)"
       R"("store_url":"u","genre":"g","rating":4.5,"installs":9}])",
       "missing field `rating_count` at line 1 column 138"},
      {R"([{"store":"apple","id":"1","name":"n","subtitle":null,"developer":null,"iconUrl":null,)"
       R"("storeUrl":null,"genre":null,"ratingCount":0,"rating":null,"installs":null}])",
       "missing field `rating_count` at line 1 column 161"},
      {R"([{"store":"apple","id":"1","name":"n","rating_count":0,"installs":-5}])",
       "invalid value: integer `-5`, expected u64 at line 1 column 68"},
      {R"([{"store":"apple","id":"1","name":"n","rating_count":3.0}])",
       "invalid type: floating point `3.0`, expected u64 at line 1 column 56"},
      {R"([{"store":"ios","id":"1","name":"n","rating_count":0}])",
       "unknown variant `ios`, expected `apple` or `google` at line 1 column 15"},
      {R"([["google","com.x","X",null,null,null,null,null,12,4.5]])",
       "invalid length 10, expected struct AppSummary with 11 elements at line 1 column 55"},
      {R"([{"store":"apple","id":"1","name":"n","name":"m","rating_count":0}])",
       "duplicate field `name` at line 1 column 44"},
      {"[] x", "trailing characters at line 1 column 4"},
  };
  for (const Case& c : cases) {
    const auto read = app_summaries_from_storage_json(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message(), c.message);
  }
}

TEST(AppSummary, CommandFormRoundsTheRating) {
  AppSummary app = minimal();
  app.icon_url = "i";
  app.rating_count = 5;
  const nlohmann::json form = app_summary_command_json(app);
  EXPECT_EQ(form, nlohmann::json::parse(
                      R"({"store":"apple","id":"1","name":"n","subtitle":null,"developer":null,)"
                      R"("iconUrl":"i","storeUrl":null,"genre":null,"ratingCount":5,)"
                      R"("rating":null,"installs":null})"));
  // Pairs of stored rating and sent value: 4.65f goes up to 4.7 and 4.75f to 4.8, while negatives
  // and infinity become 0.
  const std::vector<std::pair<float, double>> ratings = {
      {4.65f, 4.7}, {4.64f, 4.6},  {4.75f, 4.8},
      {0.0f, 0.0},  {-0.01f, 0.0}, {std::numeric_limits<float>::infinity(), 0.0}};
  for (const auto& [rating, sent] : ratings) {
    app.rating = rating;
    const nlohmann::json value = app_summary_command_json(app)["rating"];
    EXPECT_EQ(value.get<double>(), sent) << rating;
    // Checks that a small negative rating is sent as +0, not as -0.
    EXPECT_FALSE(std::signbit(value.get<double>())) << rating;
  }
}

}  // namespace
}  // namespace quor_core
