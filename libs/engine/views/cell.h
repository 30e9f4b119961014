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

#include "engine/api/term.h"
#include "quor-core/scoring.h"
#include "quor-core/vocab.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace engine::views {

using api::Cell;
using api::CellPopularity;
using api::Estimate;
using api::EstimateCalibration;
using api::MetricDriver;
using api::Point;
using api::to_text;
using api::to_value;

// One keyword's term in one market as the board read gives it: the phrase,
// the latest page on or before today and an earlier one, the history, and
// the stored popularity of the phrase.
using CellInput = storage::repos::BoardMarketRow;

// The judgement of one cell. `listing` tells whether the keyword is in the
// listing section (hidden keywords keep their own section here). Without
// tables the verdict is unknown or unchecked and there is no opportunity.
Cell build_cell(quor_core::Store store, MetricDriver driver, bool listing, const CellInput& input,
                EstimateCalibration calibration, const quor_core::ScoringTables* tables);

}  // namespace engine::views
