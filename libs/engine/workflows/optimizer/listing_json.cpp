#include "engine/workflows/optimizer/listing_json.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;

template <typename Json>
Json listing_to_value(const quor_core::Listing& listing) {
  return {{"locale", listing.locale},
          {"title", or_null<Json>(listing.title)},
          {"subtitle", or_null<Json>(listing.subtitle)},
          {"keywords", or_null<Json>(listing.keywords)},
          {"shortDescription", or_null<Json>(listing.short_description)},
          {"description", or_null<Json>(listing.description)},
          {"promotionalText", or_null<Json>(listing.promotional_text)}};
}

template nlohmann::json listing_to_value<nlohmann::json>(const quor_core::Listing&);
template nlohmann::ordered_json listing_to_value<nlohmann::ordered_json>(const quor_core::Listing&);

std::expected<quor_core::Listing, json::JsonError> listing_from_value(json::Source& source) {
  using R = quor_core::Listing;
  // Unlike an action's listing, the stored array form may not stop early.
  static constexpr json::Field kFields[] = {
      json::field<&R::locale>("locale"),
      json::field<&R::title>("title"),
      json::field<&R::subtitle>("subtitle"),
      json::field<&R::keywords>("keywords"),
      json::field<&R::short_description>("shortDescription"),
      json::field<&R::description>("description"),
      json::field<&R::promotional_text>("promotionalText"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Listing", kFields};
  R listing;
  TRY(json::read_record(source, kRecord, &listing));
  return listing;
}

std::expected<std::optional<quor_core::Listing>, json::JsonError> optional_listing_from_value(
    json::Source& source) {
  if (TRY(source.peek()) == json::Kind::kNull) {
    TRY(source.take_scalar());
    return std::nullopt;
  }
  return TRY(listing_from_value(source));
}

}  // namespace engine::workflows::optimizer
