#pragma once

// One target locale of a localisation: the listing written for it, the
// local phrases measured for each core phrase, where the draft stands, and
// how it compares with the live listing. The optimizer document keeps one
// per locale and stores them as camelCase JSON.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/tasks/locale_pick.h"
#include "quor-core/json/record.h"
#include "quor-core/metrics/listing.h"

namespace engine::workflows::optimizer {

enum class LocaleStatus : std::uint8_t { Pending, Ready, Edited };

// The draft against the live listing of its locale. The optimizer's read
// computes it afresh each time, so a stored value means nothing.
struct LocaleMetrics {
  std::optional<quor_core::Listing> current{};  // none: the locale is new in the store
  std::optional<double> reach{};                // none: nothing measured in the test market
  std::optional<double> current_reach{};
  std::optional<double> reach_delta{};
  std::uint32_t changes = 0;  // fields changed plus keyword entries added or removed
  std::vector<std::string> changed_fields{};
  std::vector<std::string> keywords_added{};
  std::vector<std::string> keywords_removed{};

  friend bool operator==(const LocaleMetrics&, const LocaleMetrics&) = default;
};

struct LocaleDraft {
  std::string locale{};
  std::string market{};  // the test market's country; "" when the locale has none
  quor_core::Listing listing{};
  std::vector<ai::tasks::LocaleCandidates> candidates{};
  LocaleStatus status = LocaleStatus::Pending;
  bool stale = false;
  std::optional<std::string> notes{};
  LocaleMetrics metrics{};

  friend bool operator==(const LocaleDraft&, const LocaleDraft&) = default;
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<LocaleStatus>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleMetrics>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<LocaleDraft>);

// Every key written, absent values as null; scores and reaches as whole
// numbers (halves away from zero, what is not finite as 0). (Json: see
// listing_json.h.)
template <typename Json = nlohmann::json>
Json to_value(const LocaleDraft& draft);

// The first draft for `locale`, its code compared ignoring ASCII case (a
// document holds at most one per locale by that rule); nullptr when none.
LocaleDraft* find_locale_draft(std::vector<LocaleDraft>& locales, std::string_view locale);
const LocaleDraft* find_locale_draft(const std::vector<LocaleDraft>& locales,
                                     std::string_view locale);

// Stores a draft: in place of the locale's draft when it has one, else
// after the others.
void put_locale_draft(std::vector<LocaleDraft>& locales, LocaleDraft draft);

}  // namespace engine::workflows::optimizer
