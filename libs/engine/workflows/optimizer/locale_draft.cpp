#include "engine/workflows/optimizer/locale_draft.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/api/record_enums.h"
#include "engine/base/json_writers.h"
#include "engine/workflows/optimizer/json_list.h"
#include "engine/workflows/optimizer/listing_json.h"
#include "quor-core/text/ascii.h"

namespace engine::workflows::optimizer {

namespace json = quor_core::json;
using ai::tasks::LocaleCandidate;
using ai::tasks::LocaleCandidates;

namespace {

// The candidate records belong to the AI layer; their stored form is read
// here, by readers named in the field tables.
std::expected<LocaleCandidate, json::JsonError> read_locale_candidate(json::Source& source) {
  using R = LocaleCandidate;
  static constexpr json::Field kFields[] = {
      json::field<&R::phrase>("phrase"),
      json::field<&R::volume>("volume"),
      json::field<&R::difficulty>("difficulty"),
      json::field<&R::rank>("rank"),
      // The key must be there; null says the candidate was not measured.
      json::field<&R::score>("score", json::Presence::kRequired),
      json::field<&R::picked>("picked"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleCandidate", kFields};
  R candidate;
  TRY(json::read_record(source, kRecord, &candidate));
  return candidate;
}

std::expected<LocaleCandidates, json::JsonError> read_locale_candidates(json::Source& source) {
  using R = LocaleCandidates;
  static constexpr json::Field kFields[] = {
      json::field<&R::keyword>("keyword"),
      json::field<&R::options, &read_list<LocaleCandidate, &read_locale_candidate>>("options"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleCandidates", kFields};
  R candidates;
  TRY(json::read_record(source, kRecord, &candidates));
  return candidates;
}

template <typename Json>
Json whole_or_null(const std::optional<double>& value) {
  return value ? Json(whole_number(*value)) : Json(nullptr);
}

template <typename Json>
Json candidate_to_value(const LocaleCandidate& candidate) {
  return {{"phrase", candidate.phrase},
          {"volume", or_null<Json>(candidate.volume)},
          {"difficulty", or_null<Json>(candidate.difficulty)},
          {"rank", or_null<Json>(candidate.rank)},
          {"score", whole_or_null<Json>(candidate.score)},
          {"picked", candidate.picked}};
}

template <typename Json>
Json metrics_to_value(const LocaleMetrics& metrics) {
  return {{"current", metrics.current ? listing_to_value<Json>(*metrics.current) : Json(nullptr)},
          {"reach", whole_or_null<Json>(metrics.reach)},
          {"currentReach", whole_or_null<Json>(metrics.current_reach)},
          {"reachDelta", whole_or_null<Json>(metrics.reach_delta)},
          {"changes", metrics.changes},
          {"changedFields", metrics.changed_fields},
          {"keywordsAdded", metrics.keywords_added},
          {"keywordsRemoved", metrics.keywords_removed}};
}

// Drafts is a (const) vector of drafts.
template <typename Drafts>
auto* first_draft_for(Drafts& locales, std::string_view locale) {
  const auto found = std::ranges::find_if(locales, [locale](const LocaleDraft& draft) {
    return quor_core::equals_ignoring_ascii_case(draft.locale, locale);
  });
  return found == locales.end() ? nullptr : &*found;
}

}  // namespace

std::span<const std::string_view> json_enum_names(json::Tag<LocaleStatus>) {
  return api::kLocaleStatusNames;
}

const json::RecordDescriptor& json_record(json::Tag<LocaleMetrics>) {
  using R = LocaleMetrics;
  constexpr auto kDefaulted = json::Presence::kDefaulted;
  static constexpr json::Field kFields[] = {
      json::field<&R::current, &optional_listing_from_value>("current", kDefaulted),
      json::field<&R::reach>("reach", kDefaulted),
      json::field<&R::current_reach>("currentReach", kDefaulted),
      json::field<&R::reach_delta>("reachDelta", kDefaulted),
      json::field<&R::changes>("changes", kDefaulted),
      json::field<&R::changed_fields>("changedFields", kDefaulted),
      json::field<&R::keywords_added>("keywordsAdded", kDefaulted),
      json::field<&R::keywords_removed>("keywordsRemoved", kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleMetrics", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<LocaleDraft>) {
  using R = LocaleDraft;
  static constexpr json::Field kFields[] = {
      json::field<&R::locale>("locale"),
      json::field<&R::market>("market"),
      json::field<&R::listing, &listing_from_value>("listing"),
      json::field<&R::candidates, &read_list<LocaleCandidates, &read_locale_candidates>>(
          "candidates"),
      json::field<&R::status>("status"),
      json::field<&R::stale>("stale"),
      json::field<&R::notes>("notes"),
      // Absent reads as the empty metrics; null does not read.
      json::field<&R::metrics>("metrics", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct LocaleDraft", kFields};
  return kRecord;
}

template <typename Json>
Json to_value(const LocaleDraft& draft) {
  Json candidates = Json::array();
  for (const LocaleCandidates& entry : draft.candidates) {
    Json options = Json::array();
    for (const LocaleCandidate& option : entry.options)
      options.push_back(candidate_to_value<Json>(option));
    candidates.push_back({{"keyword", entry.keyword}, {"options", std::move(options)}});
  }
  return {{"locale", draft.locale},
          {"market", draft.market},
          {"listing", listing_to_value<Json>(draft.listing)},
          {"candidates", std::move(candidates)},
          {"status", api::kLocaleStatusNames[static_cast<std::size_t>(draft.status)]},
          {"stale", draft.stale},
          {"notes", or_null<Json>(draft.notes)},
          {"metrics", metrics_to_value<Json>(draft.metrics)}};
}

template nlohmann::json to_value<nlohmann::json>(const LocaleDraft&);
template nlohmann::ordered_json to_value<nlohmann::ordered_json>(const LocaleDraft&);

LocaleDraft* find_locale_draft(std::vector<LocaleDraft>& locales, std::string_view locale) {
  return first_draft_for(locales, locale);
}

const LocaleDraft* find_locale_draft(const std::vector<LocaleDraft>& locales,
                                     std::string_view locale) {
  return first_draft_for(locales, locale);
}

void put_locale_draft(std::vector<LocaleDraft>& locales, LocaleDraft draft) {
  if (LocaleDraft* stored = find_locale_draft(locales, draft.locale)) {
    *stored = std::move(draft);
  } else {
    locales.push_back(std::move(draft));
  }
}

}  // namespace engine::workflows::optimizer
