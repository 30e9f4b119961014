#pragma once

// The card of one app as store search and lookups describe it, and its two
// JSON forms: the storage form (snake_case keys; search snapshots keep their
// cards in it) and the command form (camelCase keys; sent to the page and
// the bridge).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/error.h"
#include "quor-core/vocab.h"

namespace quor_core {

namespace json {
struct RecordDescriptor;
template <typename T>
struct Tag;
}  // namespace json

struct AppSummary {
  Store store = Store::Apple;
  std::string id;
  std::string name;
  std::optional<std::string> subtitle;
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> store_url;
  std::optional<std::string> genre;
  std::uint64_t rating_count = 0;
  std::optional<float> rating;
  std::optional<std::uint64_t> installs;

  friend bool operator==(const AppSummary&, const AppSummary&) = default;
};

// The storage form of one card, for records that hold cards.
const json::RecordDescriptor& json_record(json::Tag<AppSummary>);

// The storage form of a list: one compact JSON array, every key present,
// absent values as null, a rating as its shortest float text (null when not
// finite).
std::string app_summaries_to_storage_json(std::span<const AppSummary> apps);

// A list from its storage form. Each card may be an object (unknown keys
// skipped) or an array of the eleven values; one bad card fails the list.
std::expected<std::vector<AppSummary>, json::JsonError> app_summaries_from_storage_json(
    std::string_view text);

// The command form of one card. The rating is rounded to one decimal (4.65
// gives 4.7); one that is not finite is 0.
nlohmann::json app_summary_command_json(const AppSummary& app);

}  // namespace quor_core
