#pragma once

// The plain records that actions carry: a whole listing (quor_core's
// Listing, keys "locale", "title", … "promotionalText"), the listing texts
// to set in one locale, and the copy of an in-app event. Their field tables
// (records_markets.cpp, records_optimizer_state.cpp, records_estimates.cpp)
// give their readers, their writers and their declarations.
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"

namespace engine::api {

// Absent texts are left as they are; an empty text is a value.
struct ListingPatch {
  std::optional<std::string> title{};
  std::optional<std::string> subtitle{};
  std::optional<std::string> keywords{};
  std::optional<std::string> short_description{};
  std::optional<std::string> description{};
  std::optional<std::string> promotional_text{};

  friend bool operator==(const ListingPatch&, const ListingPatch&) = default;
};

struct CreativeEvent {
  std::string name;
  std::string short_description;
  std::string long_description;

  friend bool operator==(const CreativeEvent&, const CreativeEvent&) = default;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingPatch>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeEvent>);

nlohmann::json to_value(const CreativeEvent& event);
nlohmann::ordered_json to_ordered_value(const CreativeEvent& event);

// A listing as actions send it: only the locale is required, and the array
// form may stop after any element.
std::expected<quor_core::Listing, quor_core::json::JsonError> read_listing(
    quor_core::json::Source& source);
// A listing as it is stored: the six texts may be missing or null, but the
// array form holds all seven values. Nothing is trimmed or checked; that is
// the lint's business.
std::expected<quor_core::Listing, quor_core::json::JsonError> read_stored_listing(
    quor_core::json::Source& source);
// All seven keys, absent texts as null.
nlohmann::json to_value(const quor_core::Listing& listing);
nlohmann::ordered_json to_ordered_value(const quor_core::Listing& listing);

}  // namespace engine::api
