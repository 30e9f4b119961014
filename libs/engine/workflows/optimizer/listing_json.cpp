/*
 * Binds the optimizer's listing writers and reader to the API's Listing record. Each
 * specialisation forwards to the API writer for its object kind, and reading defers to the API's
 * stored-listing reader, so the optimizer and the API share one form.
 */
#include "engine/workflows/optimizer/listing_json.h"

#include <nlohmann/json.hpp>

#include "engine/api/action_records.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

template <>
nlohmann::json listing_to_value<nlohmann::json>(const quor_core::Listing& listing) {
  return api::to_value(listing);
}

template <>
nlohmann::ordered_json listing_to_value<nlohmann::ordered_json>(const quor_core::Listing& listing) {
  return api::to_ordered_value(listing);
}

std::expected<quor_core::Listing, json::JsonError> listing_from_value(json::Source& source) {
  return api::read_stored_listing(source);
}

}  // namespace engine::workflows::optimizer
