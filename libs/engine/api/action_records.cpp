/*
 * Builds the constant descriptors for ListingPatch and CreativeEvent and reads a whole
 * quor_core::Listing in the form actions send it. listing_text_fields lists the six listing texts
 * as optional fields, so a patch and a listing share the same keys. read_listing puts the required
 * locale first and copies those six entries after it into a seven-entry table.
 */
#include "engine/api/action_records.h"

#include <algorithm>
#include <array>

#include "engine/api/action_fields.h"

namespace engine::api {

namespace json = quor_core::json;

namespace {

// The six texts of a listing, by the same keys in a whole listing and in a
// patch.
template <typename R>
constexpr std::array<json::Field, 6> listing_text_fields() {
  // The template is instantiated for each record type R, so the same six keys bind to either
  // ListingPatch's members or Listing's members.
  return {
      optional_field<&R::title>("title"),
      optional_field<&R::subtitle>("subtitle"),
      optional_field<&R::keywords>("keywords"),
      optional_field<&R::short_description>("shortDescription"),
      optional_field<&R::description>("description"),
      optional_field<&R::promotional_text>("promotionalText"),
  };
}

}  // namespace

const json::RecordDescriptor& json_record(json::Tag<ListingPatch>) {
  static constexpr auto kFields = listing_text_fields<ListingPatch>();
  static constexpr json::RecordDescriptor kRecord{"struct ListingPatch", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<CreativeEvent>) {
  using R = CreativeEvent;
  // All three keys use json::field rather than optional_field, so an event must carry each of
  // them.
  static constexpr json::Field kFields[] = {
      json::field<&R::name>("name"),
      json::field<&R::short_description>("shortDescription"),
      json::field<&R::long_description>("longDescription"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct CreativeEvent", kFields};
  return kRecord;
}

std::expected<quor_core::Listing, json::JsonError> read_listing(json::Source& source) {
  using R = quor_core::Listing;
  static constexpr auto kFields = [] {
    std::array<json::Field, 7> fields = {json::field<&R::locale>("locale")};
    // The copy starts at index 1 so that locale stays at element 0 and opens the array form.
    // ["en-US","Title"] therefore sets the locale and the title.
    std::ranges::copy(listing_text_fields<R>(), fields.begin() + 1);
    return fields;
  }();
  static constexpr json::RecordDescriptor kRecord{"struct Listing", kFields};
  R listing;
  TRY(json::read_record(source, kRecord, &listing));
  return listing;
}

}  // namespace engine::api
