#pragma once

// A listing as the optimizer document stores it: all seven keys, absent
// texts as null (the API's Listing record, api/action_records.h).
//
// The optimizer's record writers build their value in any of nlohmann's
// two object kinds: nlohmann::json orders every object's keys by byte (the
// stored document, the bridge's reply), nlohmann::ordered_json keeps them
// in declaration order (the page's reply, the export). One writer serves
// both, so the forms cannot drift apart.
#include <expected>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"

namespace engine::workflows::optimizer {

template <typename Json = nlohmann::json>
Json listing_to_value(const quor_core::Listing& listing);
template <>
nlohmann::json listing_to_value<nlohmann::json>(const quor_core::Listing& listing);
template <>
nlohmann::ordered_json listing_to_value<nlohmann::ordered_json>(const quor_core::Listing& listing);

// A stored listing: "locale" is required, the six texts may be missing or
// null, and the array form holds all seven values. Nothing is trimmed or
// checked; that is the lint's business.
std::expected<quor_core::Listing, quor_core::json::JsonError> listing_from_value(
    quor_core::json::Source& source);

}  // namespace engine::workflows::optimizer
