#include "engine/workflows/optimizer/listing_json.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::workflows::optimizer {

nlohmann::json listing_to_value(const quor_core::Listing& listing) {
  return {{"locale", listing.locale},
          {"title", or_null(listing.title)},
          {"subtitle", or_null(listing.subtitle)},
          {"keywords", or_null(listing.keywords)},
          {"shortDescription", or_null(listing.short_description)},
          {"description", or_null(listing.description)},
          {"promotionalText", or_null(listing.promotional_text)}};
}

}  // namespace engine::workflows::optimizer
