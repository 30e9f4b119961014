#pragma once

// The records of one keyword in one market as the board and the term view
// send them: the market, the cell, the competitors and the search results,
// each written from its field table (records_markets.cpp,
// records_board.cpp, records_term.cpp) with its keys by byte. The board
// streams its cells with a writer of its own (views/board_json.cpp), which
// a test holds to the table's text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/setting_enums.h"
#include "quor-core/app_summary.h"
#include "quor-core/markets.h"
#include "quor-core/text/highlight.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"

namespace quor_core::json {
template <typename T>
struct Tag;
}  // namespace quor_core::json

namespace engine::api {

// A market of a store with its 0..10 potential (the United States scores
// 10). It points into the store's static market table rather than copying
// the row: the board lists every market of a project on each read.
struct MarketView {
  const quor_core::MarketInfo* market = nullptr;
  double potential = 0;
};

// How the difficulty of the estimate was scaled to its market.
enum class EstimateCalibration : std::uint8_t { Native, Calibrated, Uncalibrated, Unchecked };

struct Point {
  std::chrono::year_month_day day;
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
  double raw = 0;  // the provider's own number, written as a whole number
  quor_core::PopularitySource source = quor_core::PopularitySource::Imported;

  friend bool operator==(const CellPopularity&, const CellPopularity&) = default;
};

// One keyword in one market.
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

enum class CompetitorRelation : std::uint8_t { LosingTo, AheadOf, Top };

struct CompetitorRow {
  quor_core::AppSummary app;
  CompetitorRelation relation = CompetitorRelation::Top;
  // Phrases where the app stands above the project's app, or where the
  // project's app is not ranked.
  std::uint32_t ahead_count = 0;
  std::uint32_t behind_count = 0;  // the other shared phrases
  std::optional<double> avg_rank;  // its mean position over them, one decimal
  std::uint32_t shared_phrases = 0;
  double score = 0;  // one decimal

  friend bool operator==(const CompetitorRow&, const CompetitorRow&) = default;
};

// One entry of a keyword's newest search page.
struct TermResult {
  std::uint32_t position = 0;  // 1-based
  quor_core::AppSummary app;
  float relevance = 0;  // 0, 0.5 or 1
  bool is_mine = false;
  // Title ranges, then subtitle ranges, in UTF-16 units of their text.
  std::vector<quor_core::MatchRange> matches;

  friend bool operator==(const TermResult&, const TermResult&) = default;
};

struct TermDetail {
  std::int64_t project_id = 0;  // written as text
  std::int64_t keyword_id = 0;  // written as text
  std::string label;
  MarketView market;
  Cell cell;
  std::vector<TermResult> top;
  std::vector<CompetitorRow> competitors;
  std::optional<quor_core::TimePoint> checked_at;  // of the page; null without one
};

// Their names in kEstimateCalibrationNames, kCompetitorRelationNames.
std::string_view to_text(EstimateCalibration calibration);
std::string_view to_text(CompetitorRelation relation);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<EstimateCalibration>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<CompetitorRelation>);

// Each record with every key present, an absent value as null, keys by
// byte. A market's shares and access are in percent, its figures and its
// potential with one decimal, its income per head a whole number.
nlohmann::json to_value(const MarketView& market);
nlohmann::json markets_to_value(std::span<const MarketView> markets);
nlohmann::json to_value(const Cell& cell);
nlohmann::json to_value(const CompetitorRow& row);
nlohmann::json competitor_rows_to_value(std::span<const CompetitorRow> rows);
// competitor_rows_to_value(rows).dump(), built without a map per object:
// the board writes hundreds of rows only to send their text.
std::string competitor_rows_text(std::span<const CompetitorRow> rows);
nlohmann::json to_value(const TermResult& result);
nlohmann::json to_value(const TermDetail& detail);

}  // namespace engine::api
