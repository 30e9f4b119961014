#pragma once

// The wire names of the enumerations that views and workflows write into
// their records, each in its enumeration's declaration order. They belong to
// the wire contract, so they live here: the declaration lists them and the
// enumerations' to_text reads them, one list for both. The enumerations
// stay with the code that decides their values.
#include <array>
#include <string_view>

namespace engine::api {

// RankAlertKind (rank_alerts.h)
inline constexpr std::array<std::string_view, 6> kRankAlertKindNames = {
    "entered_top3", "left_top3", "entered_top10", "left_top10", "up", "down"};

// ChangeStatus (assistant_thread.h)
inline constexpr std::array<std::string_view, 4> kAssistantChangeStatusNames = {
    "proposed", "applied", "dismissed", "failed"};

// LocaleStatus
inline constexpr std::array<std::string_view, 3> kLocaleStatusNames = {"pending", "ready",
                                                                       "edited"};

// The optimizer document's steps; a stored document without a readable one
// is idle.
inline constexpr std::array<std::string_view, 6> kOptimizerStepNames = {
    "idle", "scouting", "options", "chosen", "localizing", "ready"};

// OptimizerRunKind
inline constexpr std::array<std::string_view, 3> kOptimizerRunKindNames = {"start", "more",
                                                                           "localize"};

// CoverageField: the six listing fields, then "none".
inline constexpr std::array<std::string_view, 7> kCoverageFieldNames = {
    "title",       "subtitle",         "keywords", "short_description",
    "description", "promotional_text", "none"};

// views::EstimateCalibration
inline constexpr std::array<std::string_view, 4> kEstimateCalibrationNames = {
    "native", "calibrated", "uncalibrated", "unchecked"};

// views::CompetitorRelation
inline constexpr std::array<std::string_view, 3> kCompetitorRelationNames = {"losing_to",
                                                                             "ahead_of", "top"};

// views::SectionId
inline constexpr std::array<std::string_view, 3> kSectionIdNames = {"listing", "idea", "hidden"};

// engine::UpdateState
inline constexpr std::array<std::string_view, 6> kUpdateStateNames = {
    "idle", "checking", "available", "downloading", "ready", "error"};

}  // namespace engine::api
