#pragma once

// What the keyword planner answers to generateKeywordHistoricalMetrics, and
// how its replies, error replies included, become results or errors. Only
// the keys below are read; any other is ignored at every level.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "popularity/error.h"
#include "quor-core/json/record.h"

namespace popularity::google_ads {

struct KeywordMetrics {
  // Sent as a JSON integer or as a text holding one.
  std::optional<std::int64_t> avg_monthly_searches;
  std::optional<std::string> competition;  // checked, not used
};

struct HistoricalMetricsResult {
  std::string text;  // the keyword as Google reports it
  std::vector<std::string> close_variants;
  std::optional<KeywordMetrics> keyword_metrics;
};

struct HistoricalMetricsResponse {
  std::vector<HistoricalMetricsResult> results;
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordMetrics>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<HistoricalMetricsResult>);
const quor_core::json::RecordDescriptor& json_record(
    quor_core::json::Tag<HistoricalMetricsResponse>);

// The final planner reply by its status: 2xx decoded, 401 AuthFailed, 403
// Forbidden, anything else Upstream. `text` is already redacted.
std::expected<HistoricalMetricsResponse, PopularityError> read_planner_reply(std::uint16_t status,
                                                                             std::string_view text);

// The excerpt of Google's error.message when the text holds one, else of
// the whole text.
std::string google_error_detail(std::string_view text);

}  // namespace popularity::google_ads
