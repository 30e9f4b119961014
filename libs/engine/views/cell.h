#pragma once

// A cell: one keyword in one market as the board and the term view show it.
// Where the project's app ranks in the latest stored search page and in an
// earlier one, the daily history, the page's estimate, the popularity shown
// for the phrase, and three judgements made from them: a verdict, an
// opportunity score and the calibration behind the difficulty. Deriving a
// cell is pure: it reads nothing but its arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/setting_enums.h"
#include "quor-core/scoring.h"
#include "quor-core/vocab.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace engine::views {

using api::MetricDriver;

// How the difficulty of the estimate was scaled to its market.
enum class EstimateCalibration : std::uint8_t { Native, Calibrated, Uncalibrated, Unchecked };

// Its name in api::kEstimateCalibrationNames.
std::string_view to_text(EstimateCalibration calibration);

struct Point {
  storage::Day day;
  std::optional<std::uint32_t> rank;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;

  friend bool operator==(const Point&, const Point&) = default;
};

struct Estimate {
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;

  friend bool operator==(const Estimate&, const Estimate&) = default;
};

struct CellPopularity {
  std::uint8_t score = 0;
  double raw = 0;  // the provider's own number
  quor_core::PopularitySource source = quor_core::PopularitySource::Imported;

  friend bool operator==(const CellPopularity&, const CellPopularity&) = default;
};

struct Cell {
  std::string phrase;
  std::optional<std::uint32_t> rank;  // absent without a latest page
  std::optional<std::uint32_t> prev_rank;
  std::vector<Point> history;
  Estimate estimate;
  std::optional<CellPopularity> popularity;
  quor_core::Verdict verdict = quor_core::Verdict::Unchecked;
  bool checked = false;     // a latest page exists
  bool overridden = false;  // the phrase is a manual per-market override
  std::optional<std::uint8_t> opportunity;
  MetricDriver demand_source = MetricDriver::Estimate;  // the figure that actually drove
  EstimateCalibration calibration = EstimateCalibration::Unchecked;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// One keyword's term in one market as the board read gives it: the phrase,
// the latest page on or before today and an earlier one, the history, and
// the stored popularity of the phrase.
using CellInput = storage::repos::BoardMarketRow;

// The judgement of one cell. `listing` tells whether the keyword is in the
// listing section (hidden keywords keep their own section here). Without
// tables the verdict is unknown or unchecked and there is no opportunity.
Cell build_cell(quor_core::Store store, MetricDriver driver, bool listing, const CellInput& input,
                EstimateCalibration calibration, const quor_core::ScoringTables* tables);

nlohmann::json to_value(const Cell& cell);

}  // namespace engine::views
