// The listing and the in-app event as they are stored and as the page reads
// them: written from their field tables, in the declared key order, and
// read back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_records.h"
#include "engine/api/declarations.h"
#include "libs/engine/tests/api_decl_json.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;

struct StoredListing {
  quor_core::Listing listing;
};

const json::RecordDescriptor& json_record(json::Tag<StoredListing>) {
  static constexpr json::Field kFields[] = {
      json::field<&StoredListing::listing, &read_stored_listing>("listing")};
  static constexpr json::RecordDescriptor kRecord{"struct StoredListing", kFields};
  return kRecord;
}

std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::vector<std::string> declared_keys(std::string_view type) {
  std::vector<std::string> keys;
  for (const Field& field : find_declaration(type)->fields) keys.emplace_back(field.name);
  return keys;
}

TEST(CarriedRecords, AreWrittenInTheirDeclaredOrderAndReadBackUnchanged) {
  const quor_core::Listing listing{
      .locale = "de-DE", .title = "Fokus", .keywords = "", .promotional_text = "Neu"};
  const nlohmann::ordered_json page = to_ordered_value(listing);
  EXPECT_EQ(keys_of(page), declared_keys("Listing"));
  EXPECT_TRUE(matches_declaration("Listing", nlohmann::json(page)));
  EXPECT_EQ(page["subtitle"], nullptr);
  EXPECT_EQ(page["keywords"], "");

  const nlohmann::json stored = {{"listing", to_value(listing)}};
  const auto read = json::read_text<StoredListing>(stored.dump());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->listing, listing);

  const CreativeEvent event{
      .name = "Rain week", .short_description = "Sleep sounds", .long_description = ""};
  EXPECT_EQ(keys_of(to_ordered_value(event)), declared_keys("CreativeEvent"));
  EXPECT_EQ(json::read_text<CreativeEvent>(to_value(event).dump()), event);
}

// A stored listing always holds its seven values; an action's may stop
// after the locale (see the action reader's tests).
TEST(CarriedRecords, AStoredListingInArrayFormHoldsAllSevenValues) {
  const auto whole = json::read_text<StoredListing>(
      R"({"listing": ["en-US", "T", null, null, null, null, null]})");
  ASSERT_TRUE(whole) << whole.error().message();
  EXPECT_EQ(whole->listing.title, "T");
  const auto short_form = json::read_text<StoredListing>(R"({"listing": ["en-US", "T"]})");
  ASSERT_FALSE(short_form);
  EXPECT_NE(short_form.error().message().find("expected struct Listing with 7 elements"),
            std::string::npos)
      << short_form.error().message();
}

}  // namespace
}  // namespace engine::api
