/*
 * Maps export kinds to and from their text, and to file names and MIME types. The lookups index
 * arrays by the enum's numeric value, so each array's order must follow ExportWhat's declaration
 * order: Board, History, Optimizer.
 */
#include "engine/exports/export_kind.h"

#include <array>

namespace engine::exports {
namespace {

constexpr std::array<std::string_view, 3> kWhatNames = {"board", "history", "optimizer"};
// By ExportWhat: the listing is what the optimizer export holds.
constexpr std::array<std::string_view, 3> kFileKinds = {"-board", "-history", "-listing"};

// Turns an enum into its number for array indexing; this relies on the enumerators counting up
// from 0 in declaration order.
std::size_t index_of(auto value) {
  return static_cast<std::size_t>(value);
}

}  // namespace

std::optional<ExportWhat> export_what_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kWhatNames.size(); ++i) {
    // The text must match byte for byte; "Board" or " board" gives nullopt.
    if (kWhatNames[i] == text) return static_cast<ExportWhat>(i);
  }
  return std::nullopt;
}

std::string export_file_name(std::string_view stem, ExportWhat what, api::ExportFormat format) {
  std::string name(stem);
  name += kFileKinds[index_of(what)];
  name += '.';
  // The extension comes from api::kExportFormatNames at the format's number, so that array must
  // follow ExportFormat's order.
  name += api::kExportFormatNames[index_of(format)];
  return name;
}

std::string_view export_mime(api::ExportFormat format) {
  switch (format) {
    case api::ExportFormat::Csv:
      return "text/csv";
    case api::ExportFormat::Json:
      return "application/json";
    case api::ExportFormat::Xlsx:
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  // Reached only for a format value outside the three named cases.
  return "application/octet-stream";
}

}  // namespace engine::exports
