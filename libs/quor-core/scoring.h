#pragma once

// The scoring tables: the parameters of keyword verdicts and opportunity
// scores, and the generic words that folding treats as insignificant. They
// are data, not code: read from JSON and validated before use.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/json/error.h"
#include "quor-core/json/record.h"

namespace quor_core {

struct VerdictThresholds {
  std::uint8_t estimate_low_demand = 0;
  std::uint8_t estimate_modest_demand = 0;
  std::uint8_t popularity_low_demand = 0;
  std::uint8_t popularity_modest_demand = 0;
  std::uint32_t winning_max_rank = 0;
  std::uint32_t climb_max_rank = 0;
  std::uint8_t beatable_difficulty = 0;

  friend bool operator==(const VerdictThresholds&, const VerdictThresholds&) = default;
};

struct HeadroomBand {
  std::uint32_t max_rank = 0;
  double factor = 0;

  friend bool operator==(const HeadroomBand&, const HeadroomBand&) = default;
};

struct OpportunityWeights {
  double popularity_weight = 0;
  double demand_exponent = 0;
  double difficulty_drag = 0;
  std::vector<HeadroomBand> headroom_bands;
  double headroom_unranked = 0;

  friend bool operator==(const OpportunityWeights&, const OpportunityWeights&) = default;
};

struct ScoringTables {
  VerdictThresholds verdict;
  OpportunityWeights opportunity;
  std::vector<std::string> generic_words;

  friend bool operator==(const ScoringTables&, const ScoringTables&) = default;
};

const json::RecordDescriptor& json_record(json::Tag<VerdictThresholds>);
const json::RecordDescriptor& json_record(json::Tag<HeadroomBand>);
const json::RecordDescriptor& json_record(json::Tag<OpportunityWeights>);
const json::RecordDescriptor& json_record(json::Tag<ScoringTables>);

// Tables from their JSON text; every field is required.
std::expected<ScoringTables, json::JsonError> read_scoring_tables(std::string_view text);

// Every problem of the tables, in a fixed order; empty when they are fit
// for use.
std::vector<std::string> validate_scoring_tables(const ScoringTables& tables);

// The tables shipped with the program (data/scoring_tables.json), read and
// validated on first use.
const ScoringTables& default_scoring_tables();

}  // namespace quor_core
