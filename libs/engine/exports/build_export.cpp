/*
 * Builds one export file for a project. It parses the id, loads the project under the database
 * lock and takes today's local day from the engine's clock. It names the file from the project's
 * name and that day, creates a pending file in the caller's folder, and hands the file to the
 * producer that matches the kind. The RenderedExport it returns carries the name, the type, the
 * binary flag and the still-pending file, which the caller then keeps or reads.
 */
#include "engine/exports/build_export.h"

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/dispatch_frame.h"
#include "engine/exports/board_export.h"
#include "engine/exports/export_output.h"
#include "engine/exports/export_progress.h"
#include "engine/exports/history_export.h"
#include "engine/exports/listing_file.h"
#include "export-files/slug.h"
#include "quor-core/time.h"
#include "storage/repos/projects.h"

namespace engine::exports {
namespace {

// Only the history producer takes `progress`; the board and listing producers write without
// reporting.
std::expected<void, ApiError> render_export(const Engine& engine, std::int64_t project_id,
                                            ExportWhat what, api::ExportFormat format,
                                            storage::Day as_of, export_files::PendingFile& file,
                                            ExportProgress& progress) {
  switch (what) {
    case ExportWhat::Board:
      return write_board_export(engine, project_id, as_of, format, file);
    case ExportWhat::History:
      return write_history_export(engine, project_id, as_of, format, file, progress);
    // Optimizer breaks out of the switch into the listing writer below, and so would any value
    // that names none of the three cases.
    case ExportWhat::Optimizer:
      break;
  }
  return write_listing_export(engine, project_id, format, file);
}

}  // namespace

std::expected<RenderedExport, ApiError> build_export(const Engine& engine,
                                                     std::string_view project_id, ExportWhat what,
                                                     api::ExportFormat format,
                                                     const std::filesystem::path& folder) {
  // A malformed id returns its parse error here, before any database call or file is made.
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  const storage::repos::Project project = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::get_project(conn, id);
  }));
  // One `as_of` both names the file and is passed to the producers as their day, so the name and
  // the rows agree on "today" even if the clock passes midnight during the export.
  const storage::Day as_of = quor_core::local_day(engine.clock().now());
  std::string file_name = export_file_name(
      export_files::export_stem(project.name, storage::format_day(as_of)), what, format);
  auto file = export_files::PendingFile::create(folder);
  if (!file) return std::unexpected(file_error(file.error()));
  ExportProgress progress(engine.clock(), file_name);
  TRY(render_export(engine, id, what, format, as_of, *file, progress));
  // `binary` is true only for Xlsx; export_data uses it to choose base64 over escaped text, and
  // `file` moves out so the caller owns the pending file.
  return RenderedExport{.file_name = std::move(file_name),
                        .mime = export_mime(format),
                        .binary = format == api::ExportFormat::Xlsx,
                        .file = *std::move(file)};
}

}  // namespace engine::exports
