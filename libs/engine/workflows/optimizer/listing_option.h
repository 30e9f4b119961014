#pragma once

// A proposed complete listing for the main locale: its reach and difficulty
// over the measured phrases, their change against the live listing, how
// each measured phrase stands in it, and the lint's problems.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"

namespace engine::workflows::optimizer {

// The field tier that covers a phrase, named by its last field, or None.
// The first six are the listing fields in their order; on the App Store a
// phrase in the title alone shows Subtitle.
enum class CoverageField : std::uint8_t {
  Title,
  Subtitle,
  Keywords,
  ShortDescription,
  Description,
  PromotionalText,  // accepted on read; no tier ends with it
  None,             // not covered, or not measurable
};

struct OptionPhrase {
  std::string phrase;  // as in the document's measured list
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  std::optional<std::uint8_t> popularity;
  std::optional<std::uint32_t> rank;
  CoverageField covered_by = CoverageField::None;

  friend bool operator==(const OptionPhrase&, const OptionPhrase&) = default;
};

struct ListingOption {
  std::string id{};  // "opt-" and the number taken from the document's counter
  std::string label{};
  bool recommended = false;  // the compose step's pick
  bool custom = false;       // added by the user
  quor_core::Listing listing{};
  // Held as computed; written rounded to whole numbers (see to_value).
  double reach = 0;
  double difficulty = 0;  // mean over the covered phrases, 0 when none
  double reach_delta = 0;
  double difficulty_delta = 0;
  std::string rationale{};
  std::vector<OptionPhrase> phrases{};  // one per measured phrase, in its order
  std::vector<std::string> problems{};  // the lint's; empty: publishable

  friend bool operator==(const ListingOption&, const ListingOption&) = default;
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<CoverageField>);
// Every key of an option is required; its four figures read as any number.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptionPhrase>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingOption>);

// Every key written, absent values as null; the four figures as whole
// numbers, halves away from zero, 0 for what is not finite. (Json: see
// listing_json.h.)
template <typename Json = nlohmann::json>
Json to_value(const ListingOption& option);

}  // namespace engine::workflows::optimizer
