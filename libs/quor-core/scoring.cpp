/*
 * Describes the four scoring records to the JSON reader as lists of member-to-key bindings. It
 * reads tables from text and checks them against range and order rules. It also loads the tables
 * built into the program. Validation collects every problem instead of stopping at the first. The
 * built-in tables are read and validated once, on the first call, and the program aborts if that
 * fails.
 */
#include "quor-core/scoring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace quor_core {
namespace data {
extern const std::string_view kDefaultScoringTables;
}  // namespace data

const json::RecordDescriptor& json_record(json::Tag<VerdictThresholds>) {
  using V = VerdictThresholds;
  // Each entry binds a member pointer to its JSON key; the strings here are the keys the text must
  // use.
  static constexpr json::Field kFields[] = {
      json::field<&V::estimate_low_demand>("estimate_low_demand"),
      json::field<&V::estimate_modest_demand>("estimate_modest_demand"),
      json::field<&V::popularity_low_demand>("popularity_low_demand"),
      json::field<&V::popularity_modest_demand>("popularity_modest_demand"),
      json::field<&V::winning_max_rank>("winning_max_rank"),
      json::field<&V::climb_max_rank>("climb_max_rank"),
      json::field<&V::beatable_difficulty>("beatable_difficulty"),
  };
  // Static storage keeps the returned reference valid after the function returns.
  static constexpr json::RecordDescriptor kRecord{"struct VerdictThresholds", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<HeadroomBand>) {
  static constexpr json::Field kFields[] = {
      json::field<&HeadroomBand::max_rank>("max_rank"),
      json::field<&HeadroomBand::factor>("factor"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct HeadroomBand", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<OpportunityWeights>) {
  using O = OpportunityWeights;
  static constexpr json::Field kFields[] = {
      json::field<&O::popularity_weight>("popularity_weight"),
      json::field<&O::demand_exponent>("demand_exponent"),
      json::field<&O::difficulty_drag>("difficulty_drag"),
      json::field<&O::headroom_bands>("headroom_bands"),
      json::field<&O::headroom_unranked>("headroom_unranked"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct OpportunityWeights", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ScoringTables>) {
  static constexpr json::Field kFields[] = {
      json::field<&ScoringTables::verdict>("verdict"),
      json::field<&ScoringTables::opportunity>("opportunity"),
      json::field<&ScoringTables::generic_words>("generic_words"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ScoringTables", kFields};
  return kRecord;
}

std::expected<ScoringTables, json::JsonError> read_scoring_tables(std::string_view text) {
  return json::read_text<ScoringTables>(text);
}

namespace {

// NaN fails every comparison, and isfinite also rejects infinities.
bool within_unit(double value) {
  return std::isfinite(value) && value >= 0 && value <= 1;
}

std::string unit_range_problem(std::string_view field) {
  return fmt::format("{} must be within 0..=1", field);
}

}  // namespace

// The checks are independent and append in a fixed order, so one call reports every problem.
std::vector<std::string> validate_scoring_tables(const ScoringTables& tables) {
  std::vector<std::string> problems;
  const VerdictThresholds& v = tables.verdict;
  const OpportunityWeights& o = tables.opportunity;
  // Equal thresholds pass; only a low threshold above the modest one is a problem.
  if (v.estimate_low_demand > v.estimate_modest_demand) {
    problems.emplace_back("estimate thresholds are out of order");
  }
  if (v.popularity_low_demand > v.popularity_modest_demand) {
    problems.emplace_back("popularity thresholds are out of order");
  }
  if (v.winning_max_rank > v.climb_max_rank) {
    problems.emplace_back("rank thresholds are out of order");
  }
  if (!within_unit(o.popularity_weight))
    problems.push_back(unit_range_problem("popularity_weight"));
  if (!within_unit(o.difficulty_drag)) problems.push_back(unit_range_problem("difficulty_drag"));
  if (!within_unit(o.headroom_unranked))
    problems.push_back(unit_range_problem("headroom_unranked"));
  // The negated form sends NaN into the problem branch.
  if (!(std::isfinite(o.demand_exponent) && o.demand_exponent > 0 && o.demand_exponent <= 4)) {
    problems.emplace_back("demand_exponent must be within (0, 4]");
  }
  if (o.headroom_bands.empty()) {
    problems.emplace_back("headroom_bands is empty");
  } else {
    // Each bad factor adds its own identical message, so two bad bands give two entries.
    for (const HeadroomBand& band : o.headroom_bands) {
      if (!within_unit(band.factor)) problems.push_back(unit_range_problem("headroom factor"));
    }
  }
  // Bands must be strictly ascending: an equal max_rank is a problem. The break reports the order
  // problem only once.
  for (std::size_t i = 1; i < o.headroom_bands.size(); ++i) {
    if (o.headroom_bands[i - 1].max_rank >= o.headroom_bands[i].max_rank) {
      problems.emplace_back("headroom_bands must be ascending");
      break;
    }
  }
  if (tables.generic_words.empty()) problems.emplace_back("generic_words is empty");
  return problems;
}

// The shipped tables are part of the build; tests keep them readable and
// valid, so a failure here is a broken build and stops the program.
const ScoringTables& default_scoring_tables() {
  // A function-local static runs the lambda once, even with concurrent first callers.
  static const ScoringTables kTables = [] {
    auto tables = read_scoring_tables(data::kDefaultScoringTables);
    if (!tables) {
      std::fprintf(stderr, "shipped scoring tables unreadable: %s\n",
                   tables.error().message().c_str());
      std::abort();
    }
    if (const auto problems = validate_scoring_tables(*tables); !problems.empty()) {
      // Only the first problem is printed.
      std::fprintf(stderr, "shipped scoring tables invalid: %s\n", problems.front().c_str());
      std::abort();
    }
    // Moves the tables out of the expected value into the static.
    return *std::move(tables);
  }();
  return kTables;
}

}  // namespace quor_core
