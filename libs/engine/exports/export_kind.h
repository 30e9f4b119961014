#pragma once

// What can be exported and how each file is named and typed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/api/action_enums.h"

namespace engine::exports {

// The keyword board, the rank history, or the optimizer's listing.
enum class ExportWhat : std::uint8_t { Board, History, Optimizer };

// "board", "history" or "optimizer", exactly; nothing for any other text.
std::optional<ExportWhat> export_what_from_text(std::string_view text);

// The stem, then "-board", "-history" or "-listing" and the format's
// extension: "app-2025-03-01-board.csv".
std::string export_file_name(std::string_view stem, ExportWhat what, api::ExportFormat format);

// "text/csv", "application/json" or the xlsx workbook's type.
std::string_view export_mime(api::ExportFormat format);

}  // namespace engine::exports
