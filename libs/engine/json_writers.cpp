/*
 * Writes popularity sources and stores into JSON. A source is written as its text form, and a
 * missing store as null.
 */
#include "engine/json_writers.h"

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json to_value(quor_core::PopularitySource source) {
  return quor_core::to_text(source);
}

std::string_view display_name(quor_core::PopularitySource source) {
  switch (source) {
    case quor_core::PopularitySource::AppleAds:
      return "AppleAds";
    case quor_core::PopularitySource::GoogleAdsPlanner:
      return "GoogleAdsPlanner";
    case quor_core::PopularitySource::Imported:
      return "Imported";
  }
  // Reached only for a value outside the enum, which then reads as Imported.
  return "Imported";
}

void serialize_source_field(nlohmann::json& object, quor_core::PopularitySource source) {
  object["source"] = to_value(source);
}

void serialize_store_field(nlohmann::json& object, std::optional<quor_core::Store> store) {
  // The key is always written: the store's text, or null.
  object["store"] = store ? nlohmann::json(quor_core::to_text(*store)) : nlohmann::json(nullptr);
}

}  // namespace engine
